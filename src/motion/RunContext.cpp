/*
 * Keeps one installed run context, the default one until an installer replaces it, and restores
 * the earlier context when that installer ends.
 */
#include "motion/RunContext.h"

namespace {

RunContext defaultContext;
RunContext* installed = &defaultContext;

}  // namespace

RunContext& CurrentRunContext() {
    return *installed;
}

RunContextInstaller::RunContextInstaller(RunContext& context) : previous_(installed) {
    installed = &context;
}

RunContextInstaller::~RunContextInstaller() {
    installed = previous_;
}
