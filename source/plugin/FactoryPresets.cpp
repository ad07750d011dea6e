#include "plugin/FactoryPresets.h"

namespace
{
constexpr const char* kPresetNames[kNumFactoryPresets] = {
    "Default",  "Mastering Glue", "Transparent Peak", "Loud Master", "Bass Safe",       "Dense Bus",
    "Mastering Silk", "Acoustic", "Classical",        "Vocal",       "Brickwall Clear", "Immersive Bus",
};
}

const char* factoryPresetName (int index)
{
    return kPresetNames[index >= 0 && index < kNumFactoryPresets ? index : 0];
}
