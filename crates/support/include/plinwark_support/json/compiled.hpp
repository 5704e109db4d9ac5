#pragma once
// Codecs compiled once.
//
// The codec of a large record family (the drawing, an entity, the tables)
// instantiates the generic record machinery for every member, every
// serializer and every reader: costly to compile, and the same in every file
// that writes or reads such a record. Such a codec is declared here as plain
// functions, one per serializer and reader the program uses, and compiled
// once in the source file of its family:
//
//   // in the family's codec header, beside the model header
//   extern template struct json::CompiledCodec<Layer>;
//   template <> struct json::Codec<Layer> : json::CompiledCodec<Layer> {};
//
//   // in the family's source file, with the description in view
//   #include "plinwark_support/json/compiled_defs.hpp"
//   template struct json::CompiledCodec<Layer>;
//
// A file that writes or reads the record then calls these functions and
// instantiates nothing of the record's members.

namespace plinwark_support::json {

template <class Sink>
class TextWriter;
struct StringSink;
class ByteCount;
class BoundedBytes;
class ValueWriter;
class FiniteCheck;
class TextReader;
class NodeReader;
namespace shape {
class State;
}

template <class T>
struct CompiledCodec {
    static void write(TextWriter<StringSink>& s, const T& v);
    static void write(TextWriter<ByteCount>& s, const T& v);
    static void write(TextWriter<BoundedBytes>& s, const T& v);
    static void write(ValueWriter& s, const T& v);
    static void write(shape::State& s, const T& v);
    static void write(FiniteCheck& s, const T& v);
    static bool read(TextReader& r, T& out);
    static bool read(NodeReader& r, T& out);
};

}  // namespace plinwark_support::json
