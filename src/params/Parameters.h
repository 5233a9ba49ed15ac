#pragma once
// The program-wide values bound by the parameter table. Each member carries
// its parameter's key as its name (a "%" in a key reads "Pct" here).

#include <QString>
#include <array>
#include <cstdint>

struct Parameters {
    // Every program type.
    QString DataFileName;
    int32_t MaxStepRate = 2000;
    int32_t SpecimenCount = 1;
    bool Noisy = true;
    // Debug mode: the test command shows and the program asks fewer
    // questions. Set by the "ForceDebug" setting or the options, never stored.
    bool DebugMode = false;
    double HiCurrRate = 10;
    double MicronsPerStep = 1;
    bool ReverseSense = false;
    bool LockKeyboardWhenMoving = false;
    int16_t RepeatSounds = 0;
    int16_t COMnum = 0;  // System Controller types
    int16_t LPTnum = 0;  // direct drive

    // Fiber and experiment (bend and tension testers).
    double FiberDiameter = 125;
    double Modulus = 72;
    double ModulusA = 2.125;
    int32_t ExptType = 0;
    double ExptSpeed = 2000;
    float ExptStressRate = 60;
    float ExptStrainRate = 50;
    int32_t PreloadType = 0;
    double PreloadStress = 0;
    double PreloadStrain = 0;
    float WaitBeforeBreak = 0;
    QString BreakSound = QStringLiteral("Beep");
    int32_t PreloadSpeedMode = 0;
    double PreloadUserSpeed = 2000;

    // Bend tester: geometry, grid, loader, automatic mode, e-mail.
    int16_t TestingCount = 1;
    double PreloadGap = 0;
    double LoadGap = 10;
    double GrooveAngle = 180;
    double CoatingDiameter = 250;
    QString GridColWidths;
    double GrooveDepth = 0;
    float InsertLength = 100;
    float SlackenLength = 10;
    QString AutoScript;
    QString AutoFileName;
    int32_t AutoLoops = 1;
    int16_t AutoMaxErrorCount = 3;
    bool WideLoader = false;
    bool ExtraWideLoader = false;
    bool LoaderAttached = true;
    bool AutoSendEmail = false;
    QString AutoEmail;
    int32_t AutoLoopCount = 1;
    int32_t AutoIndex = 1;
    bool EmailSend = false;
    int16_t EmailSendEvery = 0;
    QString EmailSMTPServer;
    QString EmailUsername;
    QString EmailPassword;
    int32_t EmailSMTPPort = 25;
    bool EmailUseTLS = false;
    QString EmailFrom;
    QString EmailTo;
    std::array<int16_t, 5> CopySpecialColumns{};  // keys CopySpecialColumn1..5

    // Load-cell testers.
    int16_t ADchannel = 0;
    bool SaveLoadTimeData = false;
    bool SaveLoadTimePlots = false;
    bool PlotsShowDots = true;
    bool AutoGotoLoadPos = true;

    // Tension tester.
    double PreloadLoad = 0;
    float MinBreakLoad = 5;
    float BreakFactor = 0.5f;
    double CoatingEA = 0;
    float GaugeLength = 500;
    float ComplianceFactor = 1.3f;
    float MinServoLoad = 0.5f;
    int16_t RateCalculationPct = 80;

    // Strip- and pullout-force testers.
    float PullLength = 30;
    int16_t StartAnalysisPct = 20;
    float ThresholdForce = 0;
    int16_t StopAnalysisPct = 100;
};

extern Parameters Param;
