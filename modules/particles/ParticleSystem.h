// ParticleSystem: the particles behind the "particles" effect, apart from
// drawing so that they can be checked on their own. Positions are in pixels,
// times in seconds. The particles are a function of the demo time alone:
// the flow emits particle k at `since` + k / rate, with its direction, speed
// and life drawn from a hash of k, and a burst's particles likewise from its
// time, so a frame reached by playing, by a jump or by scrubbing shows the
// same particles. (A rate that changes renumbers the flow.)
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvine::fx {

struct Particle {
    float x, y;
    float vx, vy;
    float age;
    float life;
};

struct EmitterSettings {
    uint32_t capacity = 1000;   // at most this many alive, the newest kept
    float rate = 200.0f;        // particles a second
    float life = 2.0f;          // seconds, each particle varies by up to a quarter less
    float x = 0, y = 0;         // emitter position
    float direction = -90.0f;   // degrees, 0 to the right, -90 up the screen
    float spread = 30.0f;       // degrees either side of the direction
    float velocity = 200.0f;    // pixels a second
    float gravity = 150.0f;     // pixels a second squared, down the screen
};

class ParticleSystem {
public:
    explicit ParticleSystem(uint32_t seed = 1) : seed(seed) {}

    // The particles alive at `now` of a flow that started at `since`, with the bursts.
    void at(const EmitterSettings& s, float now, float since) {
        particles.clear();
        float longest = s.life;
        // Bursts after now are undone (the clock went back before them); old ones are over.
        std::erase_if(bursts, [&](const Burst& b) { return b.time > now || now - b.time > longest; });
        for (const Burst& b : bursts) {
            for (uint32_t i = b.count; i-- > 0 && particles.size() < s.capacity;) {
                add(s, b.time, now, hash(hash(static_cast<uint32_t>(b.time * 1000.0f)) + i));
            }
        }
        if (!(s.rate > 0.0f) || now < since) return;
        double newest = std::floor((static_cast<double>(now) - since) * s.rate);
        double oldest = std::max(0.0, std::ceil((static_cast<double>(now) - since - longest) * s.rate));
        for (double k = newest; k >= oldest && particles.size() < s.capacity; k -= 1.0) {
            add(s, since + static_cast<float>(k / s.rate), now, hash(static_cast<uint32_t>(static_cast<int64_t>(k))));
        }
    }

    // `count` particles out at once at `time` (a key trigger).
    void burst(float time, uint32_t count) { bursts.push_back({time, count}); }

    const std::vector<Particle>& alive() const { return particles; }

private:
    struct Burst {
        float time;
        uint32_t count;
    };

    void add(const EmitterSettings& s, float born, float now, uint32_t key) {
        float age = now - born;
        float life = s.life * (0.75f + 0.25f * unit(key, 1));
        if (age < 0.0f || age >= life) return;
        float angle = (s.direction + (unit(key, 2) * 2.0f - 1.0f) * s.spread) * 0.017453292f;
        float speed = s.velocity * (0.6f + 0.4f * unit(key, 3));
        float vx = std::cos(angle) * speed;
        float vy = std::sin(angle) * speed;
        particles.push_back({s.x + vx * age, s.y + vy * age + 0.5f * s.gravity * age * age, vx, vy + s.gravity * age, age,
                             life});
    }

    // A well-mixed 32-bit hash (the finaliser of MurmurHash3).
    uint32_t hash(uint32_t v) const {
        v ^= seed * 0x9E3779B9u;
        v ^= v >> 16;
        v *= 0x85EBCA6Bu;
        v ^= v >> 13;
        v *= 0xC2B2AE35u;
        v ^= v >> 16;
        return v;
    }
    // 0..1 from the particle's key and the draw's number.
    float unit(uint32_t key, uint32_t draw) const { return static_cast<float>(hash(key + draw) >> 8) / 16777216.0f; }

    std::vector<Particle> particles;
    std::vector<Burst> bursts;
    uint32_t seed;
};

}  // namespace tarvine::fx
