#pragma once
// A row of 16 on/off cells, 18 pixels each. A left press flips the cell
// under the pointer, a drag flips each further cell a move lands in, the
// wheel sets (away from the user) or clears the cell of the last move. The
// listener learns which cell changed from getPointerStep; the owner shows
// states with setStep.
//
// Pictures: 18-pixel cells, "off" at y 0 and "on" at y 18; with `numbered`
// cell i takes column i of the bitmap, otherwise every cell column 0.
#include <atomic>
#include <cstdint>

#include "guikit/control.h"

class CRadioButtons : public CControl {
public:
    static constexpr int32_t cellWidth = 18;
    static constexpr int32_t kCells = 16;

    CRadioButtons(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  int32_t numbered);

    // 1.0 if cell i is on, else 0.0 (also for a cell outside 0..15).
    float getStep(int32_t i) const;
    // On for v >= 0.5, off otherwise (NaN too); marks the row dirty and
    // notifies nobody. Any thread. A cell outside 0..15 is ignored.
    void setStep(int32_t i, float v);
    int32_t getPointerStep() const { return pointerStep; }
    uint32_t getStepMask() const { return stepMask.load(std::memory_order_relaxed); }
    // A picture laid over one cell (the playing step). The row keeps a
    // reference to the picture; with none, or cell -1, the row draws as
    // without it. GUI thread; a change of cell marks the row dirty.
    void setMarkPicture(CBitmap* picture);
    void setMarkedCell(int32_t cell); // outside 0..15: none
    int32_t getMarkedCell() const { return markedCell; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, CButtonState buttons) override;
    bool onWheel(const CPoint& where, float distance, CButtonState buttons) override;

    static constexpr CViewClass kViewClass{"CRadioButtons", &CControl::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return new CRadioButtons(*this); }

    ~CRadioButtons() override;

protected:
    CRadioButtons(const CRadioButtons& other);

private:
    // Only x counts: left of the row is cell 0, right of it cell 15.
    int32_t cellAt(const CPoint& where) const;
    void flip(int32_t cell) { stepMask.fetch_xor(1u << cell, std::memory_order_relaxed); }

    // Bits change on the GUI thread (mouse) and the host's threads (setStep).
    std::atomic<uint32_t> stepMask{0};
    int32_t lastToggledStep = 0;
    int32_t pointerStep = 0;
    int32_t numbered;
    CBitmap* markPicture = nullptr;
    int32_t markedCell = -1;
};
