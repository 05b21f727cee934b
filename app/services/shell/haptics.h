#pragma once

// Haptic feedback. Desktops have no actuator, so the shipped port does nothing;
// tests record what was asked.
enum class HapticKind { lightImpact, mediumImpact, heavyImpact, selectionClick };

class HapticsPort {
public:
    virtual ~HapticsPort() = default;
    virtual void perform(HapticKind kind) = 0;
};

class DesktopHaptics final : public HapticsPort {
public:
    void perform(HapticKind) override {}
};
