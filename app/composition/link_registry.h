#pragma once

#include <functional>
#include <memory>

class Clock;
class ServiceLocator;

// Registers, for their first lookup, the bundles that screen states and QML
// are handed: each made from the services in `locator` at that time and the
// time `clock` then gives, or none while a part it cannot do without is missing.
void registerLinks(ServiceLocator &locator, std::function<std::shared_ptr<Clock>()> clock);
