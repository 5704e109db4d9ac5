#pragma once
// The live arrangement of model-space tiled viewports of a document. The
// tiled-viewport commands own its contents; the document only carries it.
// A default value holds no tiles.

namespace plinwark_engine {

struct ModelTiles {
    friend bool operator==(const ModelTiles&, const ModelTiles&) = default;
};

}  // namespace plinwark_engine
