#pragma once
// The automatic fiber loader of the simulated apparatus: two four-phase
// stepper motors on one coil byte (bits 0-3 motor 1, bits 4-7 motor 2), each
// turning a pair of rollers 12.5 mm across, 100 full steps a turn.
//
// Motor 1 drives the feed rollers at the spool; motor 2 the take-up rollers
// on the far side of the faceplates. The same motors move the faceplate
// sideways when it is mounted on the loader's lateral drive.
//
// Each rotor follows its coils as a real stepper does: a pattern one half
// step or one full step from the last energised one turns it that way; a
// pattern further away (or an unbalanced one such as two opposite coils)
// leaves it where it was, as a lost step; released coils hold nothing and
// move nothing, and the rotor stays at its last detent. At power-up both
// rotors rest at the detent of wave-drive pattern 4.
//
// The fiber: fed through by both motors together, tensioned by motor 2
// alone with motor 1 released, then pushed into the faceplates by motor 1
// against motor 2 holding it — the rig then holds one fresh fiber. Motor 1
// running backward while motor 2 runs forward pulls the pieces out of the
// faceplates; motor 2 alone then throws the broken end away.

#include <array>
#include <cstdint>

struct LoaderModelConfig {
    double stepLengthMm = 39.26990816987237 / 100;  // fiber per full step
    // Fiber the two motors must feed together before the tip reaches the
    // take-up rollers, and the least that counts as each later action.
    double threadMm = 40;
    double tensionMm = 4;
    double insertMm = 20;
    double withdrawMm = 20;
    double discardMm = 20;
};

class LoaderModel {
public:
    enum class Stage { Empty, Threaded, Tensioned, Inserted, Withdrawn };
    // What a write did to the fiber between the faceplates.
    enum class Event { None, FiberInserted, FiberWithdrawn };

    explicit LoaderModel(LoaderModelConfig config = {}) : config_(config) {}

    Event Write(uint8_t byte);

    uint8_t Byte() const { return byte_; }
    int Writes() const { return writes_; }
    // Motor 1 or 2: half steps turned, feeding direction positive.
    int HalfSteps(int motor) const { return Motor(motor).halfSteps; }
    int LostSteps(int motor) const { return Motor(motor).lost; }
    double Millimetres(int motor) const;

    Stage FiberStage() const { return stage_; }
    int Feeds() const { return feeds_; }
    int Inserts() const { return inserts_; }
    int Withdrawals() const { return withdrawals_; }
    int Discards() const { return discards_; }
    // Fiber pushed into the faceplates since it was tensioned (the insert
    // and any slack fed after it), mm.
    double InsertedMm() const { return insertedMm_; }

private:
    struct Rotor {
        int angle = 1;  // detent, in half steps of the half-step sequence (0-7)
        int halfSteps = 0;
        int lost = 0;
        bool energised = false;
    };
    // Half steps the rotor turned forward on `pattern`.
    static int Follow(Rotor& rotor, uint8_t pattern);
    Event MoveFiber(int forward1, int forward2);
    void Enter(Stage stage);
    const Rotor& Motor(int motor) const { return rotors_.at(motor == 2 ? 1 : 0); }
    double Mm(int halfSteps) const { return halfSteps * config_.stepLengthMm / 2; }

    LoaderModelConfig config_;
    std::array<Rotor, 2> rotors_{};
    uint8_t byte_ = 0;
    int writes_ = 0;
    Stage stage_ = Stage::Empty;
    double progressMm_ = 0;  // towards the next stage
    double insertedMm_ = 0;
    int feeds_ = 0;
    int inserts_ = 0;
    int withdrawals_ = 0;
    int discards_ = 0;
};
