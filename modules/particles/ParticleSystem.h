// ParticleSystem: the simulation behind the "particles" effect, apart from
// drawing so that it can be stepped and checked on its own. Positions are in
// pixels, times in seconds; the random sequence is fixed by the seed, so a
// run at a fixed frame rate gives the same particles every time.
#pragma once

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
    uint32_t capacity = 1000;   // at most this many alive
    float rate = 200.0f;        // particles a second
    float life = 2.0f;          // seconds, each particle varies by up to a quarter
    float x = 0, y = 0;         // emitter position
    float direction = -90.0f;   // degrees, 0 to the right, -90 up the screen
    float spread = 30.0f;       // degrees either side of the direction
    float velocity = 200.0f;    // pixels a second
    float gravity = 150.0f;     // pixels a second squared, down the screen
};

class ParticleSystem {
public:
    explicit ParticleSystem(uint32_t seed = 1) : state(seed != 0 ? seed : 1) {}

    // Advances by dt seconds: ages and moves the particles, drops the dead and
    // emits new ones at the rate (never more than the capacity holds).
    void step(const EmitterSettings& s, float dt) {
        if (!(dt > 0.0f)) return;   // a paused or reversed clock freezes the particles
        size_t kept = 0;
        for (Particle& p : particles) {
            p.age += dt;
            if (p.age >= p.life) continue;
            p.vy += s.gravity * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            particles[kept++] = p;
        }
        particles.resize(kept);
        pending += s.rate * dt;
        emit(s, static_cast<uint32_t>(pending));
        pending -= std::floor(pending);
    }

    // Emits count particles at once (never more than the capacity holds).
    void emit(const EmitterSettings& s, uint32_t count) {
        for (uint32_t i = 0; i < count && particles.size() < s.capacity; ++i) {
            float angle = (s.direction + (random() * 2.0f - 1.0f) * s.spread) * 0.017453292f;
            float speed = s.velocity * (0.6f + 0.4f * random());
            float life = s.life * (0.75f + 0.25f * random());
            particles.push_back({s.x, s.y, std::cos(angle) * speed, std::sin(angle) * speed, 0.0f, life});
        }
    }

    const std::vector<Particle>& alive() const { return particles; }
    void clear() { particles.clear(); }

private:
    // 0..1 from a 32-bit xorshift generator.
    float random() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }

    std::vector<Particle> particles;
    float pending = 0.0f;
    uint32_t state;
};

}  // namespace tarvine::fx
