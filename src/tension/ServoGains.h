#pragma once
// The servo's gain schedule: by the requested stress rate, the compliance
// factor, the servo interval and the PID gains. Fast ramps get a short
// interval and gentle gains (a thick fiber's load rises fastest); slow ramps
// a long interval, a strong proportional and derivative action and a weak
// integral.

struct ServoGains {
    double complianceFactor = 1;  // speed multiplier for the machine's compliance
    double interval = 0.5;        // s between servo steps
    double Kc = 2;                // critical gain and period the gains derive from (shown)
    double Pc = 1;
    double Kp = 1.2;
    double Ki = 2.4;
    double Kd = 0.15;
};

// Ziegler-Nichols gains from the critical gain and period.
ServoGains ZieglerNichols(double Kc, double Pc);

// The schedule for a requested stress rate (MPa/s) and fiber diameter (µm).
// Band edges belong to the slower band: 120 MPa/s is in the 20-120 band.
ServoGains GainsForRate(double stressRate, double fiberDiameter);

// The stress rate (MPa/s) the experiment asks for: the stress rate itself,
// or the strain rate (%/min) through the modulus; 0 for any other type.
double RequestedStressRate(int exptType, double stressRate, double strainRatePctPerMin,
                           double modulusGPa);
