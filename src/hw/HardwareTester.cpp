#include "hw/HardwareTester.h"

#include "program/ProgramGlobals.h"
#include "hw/Drive.h"
#include "hw/Motor.h"

namespace {

// The idle byte of the drive; the toggled lines start from it.
uint8_t IdleByte() {
    return TheDrive().IdleOutputs();
}

struct OptionPattern {
    uint8_t mask;
    int16_t step;
};

OptionPattern PatternOf(int option) {
    switch (option) {
        case 1:
            return {0x12, +1};  // step and bit 4: the motor opens
        case 2:
            return {0x12, -1};  // the same with the direction flipped
        case 3:
            return {0x08, 0};  // direction
        case 4:
            return {0x01, 0};  // high current
        case 5:
            return {0x10, 0};  // bit 4 alone
        default:
            return {0, 0};
    }
}

}  // namespace

HardwareTester::HardwareTester() {
    // The lines start from a fresh set-up, not from whatever a move left on
    // them; the position the user has zeroed is kept.
    const int32_t position = Motor.MotorPosition;
    TheDrive().InitMotorIO(Prog.IsBendTest, false);
    Motor.MotorPosition = position;
    state_.outputByte = IdleByte();
}

bool HardwareTester::CanReadInputs() const {
    return TheDrive().Present();
}

std::optional<uint8_t> HardwareTester::ReadInputByte() {
    return TheDrive().ReadInputs();
}

void HardwareTester::WriteOutputs() {
    // Bit 4 alone is a line of the System Controller; the printer port has none.
    if (state_.option == 5 && !TheDrive().HasAuxiliaryOutput())
        return;
    TheDrive().WriteOutputs(state_.outputByte);
}

// A toggle half done is completed: the toggled lines go back.
void HardwareTester::FinishToggle() {
    if (!state_.phase)
        return;
    state_.outputByte ^= state_.toggleMask;
    state_.phase = false;
}

void HardwareTester::Stop() {
    FinishToggle();
    state_.outputByte = IdleByte();
    state_.toggleMask = 0;
    state_.stepPerToggle = 0;
    state_.option = 0;
    WriteOutputs();
    // Let the drive count from the position the steps made here, and take
    // back what it counts.
    if (TheDrive().SetPosition(Motor.MotorPosition))
        Motor.MotorPosition = TheDrive().ReadPosition().value_or(Motor.MotorPosition);
}

void HardwareTester::SelectOption(int option) {
    FinishToggle();
    state_.outputByte = IdleByte();
    const OptionPattern pattern = PatternOf(option);
    state_.option = option;
    state_.toggleMask = pattern.mask;
    state_.stepPerToggle = pattern.step;
    if (option == 2)
        state_.outputByte ^= 0x08;
    WriteOutputs();
    state_.tickCounter = 0;
}

void HardwareTester::SetSlider(int value) {
    state_.togglePeriod = int16_t(7 - value);
}

void HardwareTester::Toggle(TesterTick& tick) {
    state_.outputByte ^= state_.toggleMask;
    state_.phase = !state_.phase;
    state_.tickCounter = 0;
    WriteOutputs();
    if (state_.phase)
        Motor.MotorPosition += state_.stepPerToggle;
    if (state_.toggleMask != 0)
        tick.sound = state_.phase ? "HIGH.WAV" : "LOW.WAV";
    tick.toggled = true;
}

TesterTick HardwareTester::Tick() {
    TesterTick tick;
    ++state_.tickCounter;
    if (state_.tickCounter >= state_.togglePeriod) {
        Toggle(tick);
        return tick;
    }
    // A poll leaves the serial port alone while an exchange is under way.
    if (!CanReadInputs() || TheDrive().Busy())
        return tick;
    const std::optional<uint8_t> input = ReadInputByte();
    if (!input)
        return tick;
    tick.inputsRead = true;
    tick.inputsChanged = state_.inputShown && *input != state_.lastInput;
    state_.lastInput = *input;
    state_.inputShown = true;
    return tick;
}

QString HardwareTester::InputLabel(uint8_t bit) const {
    if (!state_.inputShown)
        return QStringLiteral("...");
    return HighLow(state_.lastInput & bit);
}

std::array<QString, 4> HardwareTester::OutputLabels() const {
    const uint8_t b = state_.outputByte;
    return {"Step " + HighLow(b & 0x02), HighLow(b & 0x08), HighLow(b & 0x01), HighLow(b & 0x10)};
}
