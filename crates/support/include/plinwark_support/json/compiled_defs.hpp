#pragma once
// The definitions of the compiled codecs (compiled.hpp), for the source file
// that compiles a family's codecs. Each forwards to CodecImpl<T>: by
// default the codec derived from T's record description; a type with a
// hand-written codec specializes CodecImpl<T> with it.

#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"
#include "plinwark_support/json/finite.hpp"

namespace plinwark_support::json {

template <class T>
struct CodecImpl {
    template <class S>
    static void write(S& s, const T& v) {
        write_record(s, v);
    }
    template <class R>
    static bool read(R& r, T& out) {
        return read_record(r, out);
    }
};

template <class T>
void CompiledCodec<T>::write(TextWriter<StringSink>& s, const T& v) {
    CodecImpl<T>::write(s, v);
}
template <class T>
void CompiledCodec<T>::write(TextWriter<ByteCount>& s, const T& v) {
    CodecImpl<T>::write(s, v);
}
template <class T>
void CompiledCodec<T>::write(TextWriter<BoundedBytes>& s, const T& v) {
    CodecImpl<T>::write(s, v);
}
template <class T>
void CompiledCodec<T>::write(ValueWriter& s, const T& v) {
    CodecImpl<T>::write(s, v);
}
template <class T>
void CompiledCodec<T>::write(shape::State& s, const T& v) {
    CodecImpl<T>::write(s, v);
}
template <class T>
void CompiledCodec<T>::write(FiniteCheck& s, const T& v) {
    CodecImpl<T>::write(s, v);
}
template <class T>
bool CompiledCodec<T>::read(TextReader& r, T& out) {
    return CodecImpl<T>::read(r, out);
}
template <class T>
bool CompiledCodec<T>::read(NodeReader& r, T& out) {
    return CodecImpl<T>::read(r, out);
}

}  // namespace plinwark_support::json
