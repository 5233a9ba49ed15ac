#include "sim/LoaderModel.h"

namespace {

// The detent of each balanced coil pattern, in half steps: the half-step
// sequence 12, 4, 6, 2, 3, 1, 9, 8 walks it forward one by one from 0.
// -1: no detent (no coil, or coils pulling against each other).
int Detent(uint8_t pattern) {
    switch (pattern) {
        case 12:
            return 0;
        case 4:
            return 1;
        case 6:
            return 2;
        case 2:
            return 3;
        case 3:
            return 4;
        case 1:
            return 5;
        case 9:
            return 6;
        case 8:
            return 7;
        default:
            return -1;
    }
}

}  // namespace

double LoaderModel::Millimetres(int motor) const {
    return Mm(HalfSteps(motor));
}

LoaderModel::Event LoaderModel::Write(uint8_t byte) {
    byte_ = byte;
    ++writes_;
    const int forward1 = Follow(rotors_[0], uint8_t(byte & 0x0F));
    const int forward2 = Follow(rotors_[1], uint8_t(byte >> 4));
    return MoveFiber(forward1, forward2);
}

int LoaderModel::Follow(Rotor& rotor, uint8_t pattern) {
    rotor.energised = pattern != 0;
    if (pattern == 0)
        return 0;
    const int detent = Detent(pattern);
    if (detent < 0) {
        ++rotor.lost;
        return 0;
    }
    // The way round the rotor turns: the nearer one, -4 to +3 half steps
    // along the sequence (feeding runs the sequence backward).
    const int along = (detent - rotor.angle + 12) % 8 - 4;
    if (along < -2 || along > 2) {
        ++rotor.lost;
        return 0;
    }
    rotor.angle = detent;
    rotor.halfSteps -= along;
    return -along;
}

void LoaderModel::Enter(Stage stage) {
    stage_ = stage;
    progressMm_ = 0;
}

LoaderModel::Event LoaderModel::MoveFiber(int forward1, int forward2) {
    const bool motor1Holds = rotors_[0].energised;
    const bool motor2Holds = rotors_[1].energised;
    const bool withdrawing = forward1 < 0 && forward2 > 0;
    if (withdrawing && stage_ != Stage::Empty && stage_ != Stage::Withdrawn) {
        progressMm_ += Mm(forward2);
        if (progressMm_ < config_.withdrawMm)
            return Event::None;
        const bool wasInserted = stage_ == Stage::Inserted;
        ++withdrawals_;
        Enter(Stage::Withdrawn);
        return wasInserted ? Event::FiberWithdrawn : Event::None;
    }
    switch (stage_) {
        case Stage::Empty:
            if (forward1 > 0 && forward2 > 0) {
                progressMm_ += Mm(forward1);
                if (progressMm_ >= config_.threadMm) {
                    ++feeds_;
                    Enter(Stage::Threaded);
                }
            }
            break;
        case Stage::Threaded:
            // Motor 2 pulls the fiber taut only while motor 1 lets it run.
            if (forward2 > 0 && forward1 == 0 && !motor1Holds) {
                progressMm_ += Mm(forward2);
                if (progressMm_ >= config_.tensionMm) {
                    insertedMm_ = 0;
                    Enter(Stage::Tensioned);
                }
            }
            break;
        case Stage::Tensioned:
            // Pushed against motor 2 holding the far end, the fiber bows
            // into the gap between the faceplates.
            if (forward1 > 0 && forward2 == 0 && motor2Holds) {
                insertedMm_ += Mm(forward1);
                if (insertedMm_ >= config_.insertMm) {
                    ++inserts_;
                    Enter(Stage::Inserted);
                    return Event::FiberInserted;
                }
            }
            break;
        case Stage::Inserted:
            if (forward1 > 0 && forward2 == 0)
                insertedMm_ += Mm(forward1);
            break;
        case Stage::Withdrawn:
            if (forward2 > 0 && forward1 == 0) {
                progressMm_ += Mm(forward2);
                if (progressMm_ >= config_.discardMm) {
                    ++discards_;
                    Enter(Stage::Empty);
                }
            }
            break;
    }
    return Event::None;
}
