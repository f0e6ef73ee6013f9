#pragma once
// The writes of the document services go through the engine's one door
// (platform/session/Writes.h), so every write can be failed on purpose in
// tests.
#include "platform/session/Writes.h"
