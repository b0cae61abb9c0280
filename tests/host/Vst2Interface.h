#pragma once

// The plug-in's own VST2 interface layer, generated at configure time (cmake/Vst2Interface.cmake).
// The test host speaks through the same header the plug-in's client was compiled against, inside
// a namespace of its own as the client does, so its names cannot meet the framework's.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}
