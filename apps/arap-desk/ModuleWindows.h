#pragma once
// The one place that knows every subsystem's windows: it enters each
// subsystem's openers into a registry. The desktop registers them at start;
// tests that open windows by name link this library for the same set.
namespace arap {

class WindowRegistry;

void RegisterModuleWindows(WindowRegistry& registry);

}  // namespace arap
