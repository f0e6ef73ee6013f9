#pragma once
// The byte-wise text functions the windows call by name live below the
// services, where the engines reach them too.
#include "platform/text/ByteText.h"
