#pragma once
// The fiber model: the nonlinear stress-strain law of silica, the two-point
// bend geometry with grooved faceplates, and the split of a tensile load
// between glass and coating. Strain in %, stress in MPa, load in N, gap in
// µm, steps as motor steps.

#include <cstdint>

struct FiberModelState {
    bool bend = true;                  // bend tester geometry
    double ModulusB = 0;               // second-order modulus correction
    bool StrainCorrectionOff = false;  // set once the inverse law has failed
};
extern FiberModelState FiberState;

void InitFiber(bool bend);

double ModulusAtStrain(double strainPct);
double Strain2Stress(double strainPct);
double Stress2Strain(double stressMPa);

double FiberArea();
double FiberEA();
double Load2Stress(double loadN);
double Stress2Load(double stressMPa);
double TotalLoad2Fiber(double totalLoadN, double& stressMPa, double& strainPct);
double FiberLoad2Total(double fiberLoadN);

double Gap2Strain(double gapMicrons);
double Strain2Gap(double strainPct);
double Gap2Stress(double gapMicrons);
double Stress2Gap(double stressMPa);
double Steps2Strain(int32_t steps);
double Steps2Stress(int32_t steps);
int32_t Strain2Steps(double strainPct);
int32_t Stress2Steps(double stressMPa);
