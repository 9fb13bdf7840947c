#pragma once
// A view with a value: value 0 in the range 0 to 1, default value 0.5, a
// tag naming it to its listener, and edit gestures (beginEdit/endEdit) that
// travel through the frame to the editor.
#include <atomic>
#include <cstdint>

#include "guikit/view.h"

class CControl;

// Told of every user change of a control's value.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);

    // Any thread: setValue only stores (no notification, no drawing); the
    // changed value makes the control dirty until it is drawn.
    virtual void setValue(float newValue) { value.store(newValue, std::memory_order_relaxed); }
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }
    void setMin(float v) { vmin = v; }
    void setMax(float v) { vmax = v; }
    float getMin() const { return vmin; }
    float getMax() const { return vmax; }
    // Limits the value to the range.
    void bounds();

    virtual void setDefaultValue(float v) { defaultValue.store(v, std::memory_order_relaxed); }
    float getDefaultValue() const { return defaultValue.load(std::memory_order_relaxed); }
    void setWheelInc(float v) { wheelInc = v; }
    float getWheelInc() const { return wheelInc; }

    void setTag(int32_t t) { tag = t; }
    int32_t getTag() const { return tag; }
    void setListener(CControlListener* l) { listener = l; }
    CControlListener* getListener() const { return listener; }

    // Gesture start and end: the control takes the keyboard focus and the
    // frame's editor is told (AEffGUIEditor::beginEdit/endEdit with the tag).
    virtual void beginEdit();
    virtual void endEdit();

    // Dirty: marked so, or the value differs from the value last drawn.
    bool isDirty() const override;
    // false: the current value counts as drawn.
    void setDirty(bool state = true) override;

    // A Ctrl-click (exactly kControl + kLButton) restores the default value
    // inside one gesture; answers whether it was one.
    bool checkDefaultValue(CButtonState buttons);

    static constexpr CViewClass kViewClass{"CControl", &CView::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return nullptr; }

protected:
    CControl(const CControl& other);

    // One whole edit outside a drag (a wheel turn, a key, a Ctrl-click): the
    // gesture begins, `change` sets the value, the listener hears of it when
    // `change` answers true, and the gesture ends.
    template <typename Change>
    void editOnce(Change change)
    {
        beginEdit();
        if (change() && listener != nullptr)
            listener->valueChanged(this);
        endEdit();
    }
    // The same for a value already set.
    void editOnce()
    {
        editOnce([] { return true; });
    }

    CControlListener* listener;
    int32_t tag;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float wheelInc = 0.1f;

private:
    std::atomic<float> value{0.0f};
    std::atomic<float> drawnValue{0.0f};
    std::atomic<float> defaultValue{0.5f};
};
