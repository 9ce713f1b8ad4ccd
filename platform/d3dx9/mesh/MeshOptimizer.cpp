// The vertex-cache step is Tom Forsyth's linear-speed greedy ordering: each
// vertex scores by its place in a simulated LRU cache and by how few of its
// triangles are left, and the next triangle is the best-scoring one among
// those of the vertices in the cache.
#include "d3dx9/mesh/MeshOptimizer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform::d3dx9 {

namespace {

// Size of the simulated cache in vertices. It sets both how far the position score falls off and
// when a vertex counts as pushed out.
constexpr int kCacheSize = 32;

// A cachePosition of -1 means not cached. A vertex with no triangles left scores -1, below any
// vertex still in use. Position 3 earns the full 1.0, more than the 0.75 of the three newest, and
// position 31 earns (1/29)^1.5, about 0.006.
float vertexScore(int cachePosition, uint32_t trianglesLeft) {
    if (trianglesLeft == 0) {
        return -1.0f;
    }
    float score = 0.0f;
    if (cachePosition >= 0) {
        // The last triangle's three vertices score alike, so the order among them does not matter.
        score = cachePosition < 3 ? 0.75f : std::pow(1.0f - float(cachePosition - 3) / float(kCacheSize - 3), 1.5f);
    }
    // The fewer triangles are left, the larger the bonus: 2.0 for one, 1.0 for four. That finishes
    // off nearly used vertices instead of leaving lone triangles to be fetched again later.
    return score + 2.0f * std::pow(float(trianglesLeft), -0.5f);
}

// Orders the faces [begin, end) of faces (old face numbers) for the cache.
void orderForCache(const std::vector<uint32_t>& indices, std::vector<uint32_t>& faces, size_t begin, size_t end,
                   uint32_t vertexCount) {
    const size_t count = end - begin;
    if (count < 2) {
        return;
    }
    // Each vertex's triangles (local numbers), as offsets into one array.
    std::vector<uint32_t> start(vertexCount + 1, 0);
    // Counts are stored one slot up so that the running sum turns them into offsets: counts 2, 1,
    // 3 become 0, 2, 3, 6, and the triangles of vertex v lie from start[v] up to start[v + 1].
    for (size_t f = begin; f < end; ++f) {
        for (int k = 0; k < 3; ++k) {
            ++start[indices[faces[f] * 3 + k] + 1];
        }
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    // fill is a moving write position per vertex; start has to stay unchanged because the main
    // loop keeps using it.
    std::vector<uint32_t> fill(start.begin(), start.end() - 1), triangles(count * 3);
    for (size_t f = begin; f < end; ++f) {
        for (int k = 0; k < 3; ++k) {
            triangles[fill[indices[faces[f] * 3 + k]]++] = uint32_t(f - begin);
        }
    }
    // From here on, the first left[v] entries of a vertex's list are its triangles not yet placed.
    // The main loop keeps this true.
    std::vector<uint32_t> left(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        left[v] = start[v + 1] - start[v];
    }
    std::vector<int> position(vertexCount, -1);
    std::vector<float> score(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        score[v] = vertexScore(-1, left[v]);
    }
    // Maps a local triangle number to its old face and then to a vertex, so faces must not be
    // changed until the whole order is known.
    auto corner = [&](uint32_t t, int k) { return indices[faces[begin + t] * 3 + k]; };
    std::vector<float> triangleScore(count);
    std::vector<bool> done(count, false);
    for (uint32_t t = 0; t < count; ++t) {
        triangleScore[t] = score[corner(t, 0)] + score[corner(t, 1)] + score[corner(t, 2)];
    }
    std::vector<uint32_t> order, cache;
    order.reserve(count);
    uint32_t best = uint32_t(std::max_element(triangleScore.begin(), triangleScore.end()) - triangleScore.begin());
    size_t scan = 0;  // where the search for an unused triangle resumes when the cache offers none
    // Each round places one triangle, updates the cache, and picks the next from the triangles
    // around the cached vertices, which keeps the work per round small instead of rescoring
    // everything.
    while (order.size() < count) {
        order.push_back(best);
        done[best] = true;
        // The triangle's vertices go to the front of the cache.
        std::vector<uint32_t> next;
        for (int k = 0; k < 3; ++k) {
            uint32_t v = corner(best, k);
            next.push_back(v);
            // Retires the placed triangle from each corner's list by swapping it with the last
            // unplaced entry: for 4, 7, 9 with 7 placed, left drops to 2 and the list becomes 4,
            // 9, 7. The range searched uses the old count, hence the + 1. A triangle naming a
            // vertex twice is listed twice, and each pass retires one entry.
            --left[v];
            auto first = triangles.begin() + start[v], last = first + left[v] + 1;
            std::iter_swap(std::find(first, last, best), last - 1);  // keep the unused ones first
        }
        for (uint32_t v : cache) {
            if (std::find(next.begin(), next.end(), v) == next.end()) {
                next.push_back(v);
            }
        }
        // Up to three vertices can spill past the end. They must be rescored here, since the loop
        // below visits only vertices still cached.
        for (size_t i = 0; i < next.size(); ++i) {
            position[next[i]] = i < size_t(kCacheSize) ? int(i) : -1;
            if (i >= size_t(kCacheSize)) {
                score[next[i]] = vertexScore(-1, left[next[i]]);  // pushed out of the cache
            }
        }
        if (next.size() > size_t(kCacheSize)) {
            next.resize(kCacheSize);
        }
        cache.swap(next);
        // Rescore the cached vertices and their triangles, and take the best.
        float bestScore = -1.0f;
        // The value count is no valid triangle number and marks that nothing has been found.
        best = uint32_t(count);
        // All cached vertices are rescored before any triangle is, because a triangle adds up
        // three corners and would otherwise mix old and new scores.
        for (uint32_t v : cache) {
            score[v] = vertexScore(position[v], left[v]);
        }
        for (uint32_t v : cache) {
            for (uint32_t i = start[v]; i < start[v] + left[v]; ++i) {
                uint32_t t = triangles[i];
                triangleScore[t] = score[corner(t, 0)] + score[corner(t, 1)] + score[corner(t, 2)];
                if (triangleScore[t] > bestScore) {
                    bestScore = triangleScore[t], best = t;
                }
            }
        }
        // Nothing is found when the cached vertices have no triangles left, as at the end of a
        // separate piece of the mesh. scan only moves forward, so all these searches together cost
        // one pass. The size test stops it running off the end after the last triangle.
        if (best == count && order.size() < count) {
            while (done[scan]) {
                ++scan;
            }
            best = uint32_t(scan);
        }
    }
    std::vector<uint32_t> reordered(count);
    for (size_t i = 0; i < count; ++i) {
        reordered[i] = faces[begin + order[i]];
    }
    std::copy(reordered.begin(), reordered.end(), faces.begin() + long(begin));
}

}  // namespace

// Starts from the identity order and lets each enabled step refine it. Vertices come last because
// their numbering follows the final face order.
FaceOrder optimiseFaces(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& attributes,
                        uint32_t vertexCount, const OptimizeSteps& steps) {
    const size_t faceCount = indices.size() / 3;
    FaceOrder order;
    order.faceRemap.resize(faceCount);
    std::iota(order.faceRemap.begin(), order.faceRemap.end(), 0u);
    auto attributeOf = [&](uint32_t f) { return f < attributes.size() ? attributes[f] : 0u; };
    // Attributes 1, 0, 1, 0 give the face order 1, 3, 0, 2: stability keeps faces of equal
    // attribute in their old sequence.
    if (steps.sortByAttribute) {
        std::stable_sort(order.faceRemap.begin(), order.faceRemap.end(),
                         [&](uint32_t a, uint32_t b) { return attributeOf(a) < attributeOf(b); });
    }
    if (steps.vertexCache) {
        // Inside each run of one attribute, so the attribute order stays.
        for (size_t begin = 0; begin < faceCount;) {
            size_t end = begin + 1;
            while (end < faceCount && attributeOf(order.faceRemap[end]) == attributeOf(order.faceRemap[begin])) {
                ++end;
            }
            orderForCache(indices, order.faceRemap, begin, end, vertexCount);
            begin = end;
        }
    }
    if (steps.compactVertices) {
        // The largest value marks a vertex not met yet. Corners met as 7, 2, 7, 5 give vertexRemap
        // 7, 2, 5, and a vertex no face uses never enters it.
        std::vector<uint32_t> newIndex(vertexCount, uint32_t(-1));
        for (uint32_t f : order.faceRemap) {
            for (int k = 0; k < 3; ++k) {
                uint32_t v = indices[f * 3 + k];
                if (newIndex[v] == uint32_t(-1)) {
                    newIndex[v] = uint32_t(order.vertexRemap.size());
                    order.vertexRemap.push_back(v);
                }
            }
        }
    } else {
        order.vertexRemap.resize(vertexCount);
        std::iota(order.vertexRemap.begin(), order.vertexRemap.end(), 0u);
    }
    return order;
}

void applyFaceOrder(const FaceOrder& order, std::vector<uint32_t>& indices, std::vector<uint32_t>& attributes) {
    uint32_t vertexCount = 0;
    for (uint32_t v : order.vertexRemap) {
        vertexCount = std::max(vertexCount, v + 1);
    }
    for (uint32_t v : indices) {
        vertexCount = std::max(vertexCount, v + 1);
    }
    // Turns the new-to-old vertex list round into old-to-new: 7, 2, 5 sets newIndex[7] = 0,
    // newIndex[2] = 1 and newIndex[5] = 2. Its size covers the indices as well as the remap, so
    // the lookups below stay in range.
    std::vector<uint32_t> newIndex(vertexCount, 0);
    for (size_t i = 0; i < order.vertexRemap.size(); ++i) {
        newIndex[order.vertexRemap[i]] = uint32_t(i);
    }
    // The results go into fresh arrays because faces move in any direction, and writing in place
    // would overwrite ones still to be read.
    std::vector<uint32_t> newIndices(indices.size()), newAttributes(order.faceRemap.size());
    for (size_t f = 0; f < order.faceRemap.size(); ++f) {
        const uint32_t old = order.faceRemap[f];
        for (int k = 0; k < 3; ++k) {
            newIndices[f * 3 + k] = newIndex[indices[old * 3 + k]];
        }
        newAttributes[f] = old < attributes.size() ? attributes[old] : 0;
    }
    indices.swap(newIndices);
    attributes.swap(newAttributes);
}

std::vector<AttributeRange> attributeRanges(const std::vector<uint32_t>& indices,
                                            const std::vector<uint32_t>& attributes) {
    std::vector<AttributeRange> ranges;
    const size_t faceCount = std::min(indices.size() / 3, attributes.size());
    for (size_t f = 0; f < faceCount; ++f) {
        if (ranges.empty() || ranges.back().attribute != attributes[f]) {
            // The start begins at the largest value so that the first vertex always replaces it.
            ranges.push_back(AttributeRange{attributes[f], uint32_t(f), 0, uint32_t(-1), 0});
        }
        AttributeRange& range = ranges.back();
        ++range.faceCount;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = indices[f * 3 + k];
            // The old end must be taken before vertexStart moves. Vertices 5, 3, 9 give start 5
            // count 1, then start 3 count 3, then start 3 count 7, which spans 3 to 9 including
            // numbers the range never uses.
            const uint32_t end = range.vertexCount == 0 ? v + 1 : range.vertexStart + range.vertexCount;
            range.vertexStart = std::min(range.vertexStart, v);
            range.vertexCount = std::max(end, v + 1) - range.vertexStart;
        }
    }
    return ranges;
}

double cacheMissesPerTriangle(const std::vector<uint32_t>& indices, uint32_t cacheSize) {
    std::vector<uint32_t> fifo;
    size_t misses = 0;
    for (uint32_t v : indices) {
        // A hit does not move the vertex, as it would in an LRU cache. Indices 0, 1, 2, 2, 1, 3
        // miss four times over two triangles, giving 2.0 if the cache holds at least three.
        if (std::find(fifo.begin(), fifo.end(), v) == fifo.end()) {
            ++misses;
            fifo.push_back(v);
            if (fifo.size() > cacheSize) {
                fifo.erase(fifo.begin());
            }
        }
    }
    return indices.empty() ? 0.0 : double(misses) / double(indices.size() / 3);
}

std::vector<Float3> computeNormals(const std::vector<Float3>& positions, const std::vector<uint32_t>& indices) {
    std::vector<Float3> normals(positions.size(), Float3{0, 0, 0});
    auto sub = [](const Float3& a, const Float3& b) { return Float3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto length = [](const Float3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    for (size_t f = 0; f + 2 < indices.size(); f += 3) {
        const uint32_t corner[3] = {indices[f], indices[f + 1], indices[f + 2]};
        // A face with a corner outside the positions is left out, and the others still count.
        if (corner[0] >= positions.size() || corner[1] >= positions.size() || corner[2] >= positions.size()) {
            continue;
        }
        const Float3 e1 = sub(positions[corner[1]], positions[corner[0]]);
        const Float3 e2 = sub(positions[corner[2]], positions[corner[0]]);
        // The cross product of two edges is the face normal. With y up and z pointing away from
        // the viewer, the clockwise corners (0,0,0), (0,1,0), (1,0,0) give (0,0,-1), towards the
        // viewer.
        Float3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float nl = length(n);
        // A face without area has no direction, and dividing by its zero length would spread NaN
        // into its vertices.
        if (nl == 0) {
            continue;
        }
        n = Float3{n.x / nl, n.y / nl, n.z / nl};
        for (int k = 0; k < 3; ++k) {
            const Float3 a = sub(positions[corner[(k + 1) % 3]], positions[corner[k]]);
            const Float3 b = sub(positions[corner[(k + 2) % 3]], positions[corner[k]]);
            const float la = length(a), lb = length(b);
            if (la == 0 || lb == 0) {
                continue;
            }
            // Weighting by angle makes the result independent of how a flat area is split: two 45
            // degree corners count as much as one of 90. The clamp is needed because rounding can
            // push the cosine just past 1, where acos returns NaN.
            const float angle = std::acos(std::clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb), -1.0f, 1.0f));
            Float3& out = normals[corner[k]];
            out = Float3{out.x + n.x * angle, out.y + n.y * angle, out.z + n.z * angle};
        }
    }
    // The sums are scaled to unit length. A sum of zero, from a vertex without faces or with faces
    // that cancel out, is left alone to avoid dividing by zero.
    for (Float3& n : normals) {
        const float l = length(n);
        if (l > 0) {
            n = Float3{n.x / l, n.y / l, n.z / l};
        }
    }
    return normals;
}

}  // namespace platform::d3dx9
