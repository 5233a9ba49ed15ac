#include "tension/TensionRunPlan.h"

#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "motion/RunToBreak.h"
#include "params/Parameters.h"
#include "tension/ServoPull.h"

namespace {

// Below this a preload stress or strain means "none".
constexpr double kSmallestPreloadSetting = 0.01;
// The standard strain rate of a preload, %/min.
constexpr double kStandardPreloadStrainRate = 0.3;

double PreloadLoadOfType() {
    switch (Param.PreloadType) {
        case 1:
            return Param.PreloadLoad;
        case 2:
            return Param.PreloadStress > kSmallestPreloadSetting ? Stress2Load(Param.PreloadStress)
                                                                 : 0;
        case 3:
            return Param.PreloadStrain > kSmallestPreloadSetting
                       ? Stress2Load(Strain2Stress(Param.PreloadStrain))
                       : 0;
        default:
            return 0;
    }
}

// The preload speed PreloadSpeedMode asks for, µm/s; the standard one is a
// strain rate over the gauge length.
double TensionPreloadSpeed() {
    switch (Param.PreloadSpeedMode) {
        case 0:
            return Param.MaxStepRate * Param.MicronsPerStep;
        case 1:
            return kStandardPreloadStrainRate / 100 / 60 * double(Param.GaugeLength) * 1000;
        default:
            return Param.PreloadUserSpeed;
    }
}

}  // namespace

TensionRunPlan PlanTensionRun() {
    TensionRunPlan plan;
    plan.preloadLoad = PreloadLoadOfType();
    plan.nominalSpeed = NominalServoSpeed();
    const double minServoLoad = Param.MinServoLoad;
    if (Param.ExptType == kConstantStressRate && plan.preloadLoad > 0 &&
        plan.preloadLoad < minServoLoad)
        plan.preloadLoad = minServoLoad;
    // The servo's ramp starts from a load it can measure: a strain-rate test
    // preloads to it even when no preload is set.
    if (Param.ExptType == kConstantStrainRate && plan.preloadLoad < minServoLoad)
        plan.preloadLoad = minServoLoad;
    plan.preloadSpeed = plan.preloadLoad > 0 ? TensionPreloadSpeed() : 0;
    plan.fivePercentSeconds =
        double(Param.GaugeLength) * 0.05 * 1000 / Param.MicronsPerStep / plan.nominalSpeed;
    plan.sampleInterval = float(plan.fivePercentSeconds / 500);
    return plan;
}

PreloadThreshold PreloadThresholdFor(double preloadLoad) {
    PreloadThreshold threshold;
    threshold.totalLoad = FiberLoad2Total(preloadLoad);
    threshold.signal = loadADC::Load2Signal(threshold.totalLoad);
    threshold.reachable = threshold.signal <= kNormalLoadThreshold;
    return threshold;
}
