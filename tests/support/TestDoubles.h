#pragma once
// The other seams' test versions.

#include <QMap>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "seams/EventPump.h"
#include "seams/ProcessControl.h"
#include "seams/SettingsStore.h"
#include "seams/Sound.h"

class VirtualClock;

class MemorySettings : public SettingsStore {
public:
    QString Get(const QString& section, const QString& key, const QString& defaultText) override {
        return values.value(section + "/" + key, defaultText);
    }
    void Set(const QString& section, const QString& key, const QString& text) override {
        values.insert(section + "/" + key, text);
    }
    // What a killed program would find: the values as the last flush left them.
    bool Flush() override {
        onDisk = values;
        return true;
    }
    QMap<QString, QString> values;  // "section/key" -> text
    QMap<QString, QString> onDisk;
};

// Runs queued test actions when the waiting code lets events run: each action
// fires on the first pump at or after its clock reading.
class TestPump : public EventPump {
public:
    explicit TestPump(VirtualClock* clock = nullptr) : clock_(clock) {}
    void SetClock(VirtualClock* clock) { clock_ = clock; }
    void At(int64_t ticks, std::function<void()> action);
    // An action run on every pump.
    std::function<void()> onEveryPump;
    void ProcessEvents() override;
    int64_t pumps = 0;

private:
    VirtualClock* clock_;
    std::vector<std::pair<int64_t, std::function<void()>>> queue_;
};

class RecordingSound : public Sound {
public:
    void Beep() override { calls << "Beep"; }
    void PlayWave(const QString& path) override { calls << "Play " + path; }
    QStringList calls;
};

class TestProcessControl : public ProcessControl {
public:
    void UnloadAllWindows() override;
    void Exit(int code) override { throw ProgramEnded{code}; }
    // What unloading the windows does: the main window's unload handler.
    std::function<void()> onUnload;
    int unloads = 0;
};
