#pragma once
// The hardware window's service logic: drives the output lines by hand
// (including slow stepping of the motor), toggles them at a chosen speed,
// and reads every input line, so the wiring can be checked line by line.
// The window shows this state and forwards its controls here.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct HardwareTesterState {
    uint8_t outputByte = 0;     // written to the control register (or sent with "W")
    uint8_t toggleMask = 0;     // the output bits each toggle flips; 0: nothing toggles
    int16_t stepPerToggle = 0;  // added to the position on each active phase
    bool phase = false;         // the toggled bits are in their flipped state
    int16_t tickCounter = 0;
    int16_t togglePeriod = 7;  // timer ticks per toggle: 7 - slider value
    int option = 0;            // 1-5; 0 none
    uint8_t lastInput = 0;
    bool inputShown = false;  // lastInput holds a reading that was shown
};

// What a timer tick did, for the window to show and sound.
struct TesterTick {
    bool inputsRead = false;
    bool inputsChanged = false;  // play CHANGE.WAV
    bool toggled = false;
    QString sound;  // "HIGH.WAV", "LOW.WAV" or empty
};

class HardwareTester {
public:
    HardwareTester();

    // An option button: stops toggling (finishing a half-done toggle) and
    // starts its pattern from the idle byte. 0 selects none.
    void SelectOption(int option);
    void SetSlider(int value);
    TesterTick Tick();
    // Finishes any toggle and leaves the outputs idle (window closing).
    void Stop();

    // True when there is something to read: a printer port chosen or a
    // System Controller present.
    bool CanReadInputs() const;
    // The input byte: status register XOR 0x78 (or the controller's "R"
    // byte); empty when it could not be read.
    std::optional<uint8_t> ReadInputByte();

    // "High"/"Low" of an input line, "..." when nothing can be read.
    QString InputLabel(uint8_t bit) const;
    // The four output labels: "Step " + step bit, direction, high current, bit 4.
    std::array<QString, 4> OutputLabels() const;

    const HardwareTesterState& State() const { return state_; }

    // Input lines of the labels.
    static constexpr uint8_t kOpen = 0x20, kClose = 0x10, kHalt = 0x02, kBreak = 0x40,
                             kContact = 0x80, kDisable = 0x08;

private:
    void WriteOutputs();
    void FinishToggle();
    void Toggle(TesterTick& tick);
    HardwareTesterState state_;
};
