// fx/particles.dll, effect class "particles": a fountain of textured sprites
// from an emitter, with gravity, fading from a start colour to an end colour.
// A key trigger (typed live, or replayed from the script's events) bursts a
// handful more out at once.
#include <algorithm>
#include <vector>

#include "Draw.h"
#include "EffectKit.h"
#include "ParticleSystem.h"

namespace {

using namespace tarvine::fx;

// Turns the parameters into pixel units, has the particle system work out who is alive at the
// current time, and draws each of them as a square of two triangles. update() fills the list that
// render() reads, so it has to run first in a frame. Key triggers arrive through one module-wide
// listener, which passes them to the effects alive; a matching one only records a burst, and its
// particles appear with a later update().
TextParameter texture("texture", "sprite image; a bare name is taken from data/textures/", "particle.png", 255);
FloatParameter capacity("capacity", "most particles alive at once", 1.0f, 20000.0f, 2000.0f);
FloatParameter rate("rate", "particles emitted a second", 0.0f, 20000.0f, 300.0f);
FloatParameter life("life", "seconds a particle lives", 0.05f, 30.0f, 2.0f);
FloatParameter x("x", "emitter, 0 left edge to 1 right edge", -1.0f, 2.0f, 0.5f);
FloatParameter y("y", "emitter, 0 top edge to 1 bottom edge", -1.0f, 2.0f, 0.9f);
FloatParameter direction("direction", "degrees, 0 right, -90 up", -360.0f, 360.0f, -90.0f);
FloatParameter spread("spread", "degrees either side of the direction", 0.0f, 180.0f, 25.0f);
FloatParameter velocity("velocity", "start speed, screen heights a second", 0.0f, 10.0f, 0.9f);
FloatParameter gravity("gravity", "screen heights a second squared", -10.0f, 10.0f, 0.5f);
FloatParameter size("size", "sprite size, screen heights", 0.001f, 1.0f, 0.03f);
TextParameter start("start", "colour at birth", "#FFFFE080", 9);
TextParameter end("end", "colour at death (its alpha fades the sprite out)", "#00FF2000", 9);
TextParameter blend("blend", "alpha, add, multiply, lighten or opaque", "add", 16);
TextParameter trigger("trigger", "key trigger character that bursts particles out, empty for none", "", 1);
FloatParameter burst("burst", "particles a trigger bursts out", 0.0f, 5000.0f, 200.0f);
FloatParameter since("since", "demo time the flow starts (the script driver sets it from the timeline); -1: at 0",
                     -1.0f, 1e7f, -1.0f);
const ParameterList parameters = {&texture, &capacity, &rate,  &life, &x,     &y,     &direction, &spread, &velocity,
                                  &gravity, &size,     &start, &end,  &blend, &trigger, &burst,   &since};
// Same order as the parameter list, entry for entry.
enum { Texture_, Capacity, Rate, Life, X, Y, Direction, Spread, Velocity, Gravity, Size, Start, End, BlendMode,
       Trigger, Burst, Since };

class Particles;

// One listener for the module: the kernel keeps listeners for the whole run,
// while effects may come and go, so the listener forwards to the effects alive.
class Triggers : public KeyListener {
public:
    int32_t onTrigger(int32_t character, int32_t keyDown) override;
    // Not owned: each effect enters itself when constructed and takes itself out when destroyed,
    // so no pointer outlives its effect.
    std::vector<Particles*> effects;
};
// Has to stand before the class below, whose constructor and destructor use it.
Triggers triggers;

class Particles : public KitEffect {
public:
    explicit Particles(const ParameterList& list) : KitEffect(list) { triggers.effects.push_back(this); }
    ~Particles() override { std::erase(triggers.effects, this); }

    // The particles are those of the demo time (see ParticleSystem.h), so the step is not needed.
    void update(float) override { system.at(settings(), kernel->getTime(), std::max(values.number(Since), 0.0f)); }

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr || system.alive().empty()) return;
        IDirect3DTexture9* sprite = loadTexture(kernel, values.text(Texture_));
        // Half a side, since the position is the sprite's centre: size 0.03 on 480 lines gives 7.2
        // pixels each way.
        float half = values.number(Size) * kernel->getHeight() * 0.5f;
        uint32_t born = parseColour(values.text(Start), 0xFFFFFFFFu);
        uint32_t dying = parseColour(values.text(End), 0x00FFFFFFu);
        vertices.clear();
        for (const Particle& p : system.alive()) {
            // add() keeps only particles with 0 <= age < life, so the life is above zero and the
            // quotient stays below 1.
            uint32_t c = mix(born, dying, p.age / p.life);
            ScreenVertex a{p.x - half, p.y - half, 0, 1, c, 0, 0}, b{p.x + half, p.y - half, 0, 1, c, 1, 0};
            ScreenVertex d{p.x - half, p.y + half, 0, 1, c, 0, 1}, e{p.x + half, p.y + half, 0, 1, c, 1, 1};
            // Two triangles sharing the diagonal b-d, six vertices a particle: 2000 particles make
            // 12000 vertices and 4000 triangles.
            vertices.insert(vertices.end(), {a, b, d, b, e, d});
        }
        begin2D(device, sprite);
        setBlend(device, parseBlend(values.text(BlendMode)));
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                                sizeof(ScreenVertex));
    }

    void onTrigger(char character) {
        const std::string& wanted = values.text(Trigger);
        // Case does not matter, and an empty parameter matches nothing. The casts to unsigned char
        // are needed because std::tolower is undefined for negative values.
        if (!wanted.empty() && std::tolower(static_cast<unsigned char>(wanted[0])) ==
                                   std::tolower(static_cast<unsigned char>(character))) {
            // Stamped with the demo time, so at() drops the burst once the clock goes back before
            // it or the longest life has passed.
            system.burst(kernel->getTime(), static_cast<uint32_t>(values.number(Burst)));
        }
    }

    size_t count() const { return system.alive().size(); }

private:
    EmitterSettings settings() const {
        // Speed and gravity scale with the height on both axes, so the fountain keeps its form at
        // any resolution: 0.9 on 480 lines is 432 pixels a second.
        float h = kernel->getHeight();
        EmitterSettings s;
        s.capacity = static_cast<uint32_t>(values.number(Capacity));
        s.rate = values.number(Rate);
        s.life = values.number(Life);
        s.x = values.number(X) * kernel->getWidth();
        s.y = values.number(Y) * h;
        s.direction = values.number(Direction);
        s.spread = values.number(Spread);
        s.velocity = values.number(Velocity) * h;
        s.gravity = values.number(Gravity) * h;
        return s;
    }

    // Keeps the default seed, so two effects with equal settings and bursts show the same
    // particles.
    ParticleSystem system;
    std::vector<ScreenVertex> vertices;
};

// Defined down here because it calls into Particles, which is only declared where the listener is.
int32_t Triggers::onTrigger(int32_t character, int32_t keyDown) {
    // Looks at the low byte alone; zero there is taken as a release.
    if ((keyDown & 0xFF) == 0) return 0;   // presses only
    for (Particles* effect : effects) {
        // An effect is listed from its constructor on, perhaps before it has a kernel, and
        // onTrigger() reads the time from it.
        if (effect->kernel != nullptr) effect->onTrigger(static_cast<char>(character));
    }
    return 0;
}

KitClass<Particles> particlesClass("particles", "textured sprites from an emitter with gravity", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) {
    kernel->addEffectClass(&particlesClass);
    // Registered once for the module, not by each effect, so a key press reaches an effect once
    // however many there are.
    kernel->addKeyListener(&triggers);
}
