#include "brevane_meshing/parallel.hpp"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

namespace brevane_meshing::parallel {

void for_each_index(std::size_t n, const std::function<void(std::size_t)>& f) {
    if (n == 0) return;
    if (n == 1 || max_threads() == 1) {
        for (std::size_t i = 0; i < n; ++i) f(i);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t i = r.begin(); i != r.end(); ++i) f(i);
    });
}

struct ThreadLimit::State {
    explicit State(std::size_t threads)
        : control(tbb::global_control::max_allowed_parallelism, threads == 0 ? 1 : threads) {}
    tbb::global_control control;
};

ThreadLimit::ThreadLimit(std::size_t threads) : state_(std::make_unique<State>(threads)) {}

ThreadLimit::~ThreadLimit() = default;

std::size_t max_threads() { return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism); }

}  // namespace brevane_meshing::parallel
