/*
 * Keeps the 16 states as bits of one atomic word, so that setStep on another thread and a click
 * here cannot lose each other's changes. A left press opens an edit, flips its cell and carries on
 * as a move; onMouseUp closes the edit. lastToggledStep keeps moves within one cell from flipping
 * it again, while pointerStep follows the pointer even with no button held.
 */
#include "controls/radio_buttons.h"

#include <algorithm>

CRadioButtons::CRadioButtons(const CRect& rect, CControlListener* l, int32_t t, CBitmap* bitmap,
                             int32_t numberedCells)
    : CControl(rect, l, t, bitmap), numbered(numberedCells)
{
}

CRadioButtons::CRadioButtons(const CRadioButtons& other)
    : CControl(other), stepMask(other.getStepMask()), lastToggledStep(other.lastToggledStep),
      pointerStep(other.pointerStep), numbered(other.numbered)
{
    // markPicture is still null here, so this takes the copy's own reference, which its destructor
    // gives back.
    setMarkPicture(other.markPicture);
    markedCell = other.markedCell;
}

CRadioButtons::~CRadioButtons()
{
    if (markPicture != nullptr)
        markPicture->forget();
}

void CRadioButtons::setMarkPicture(CBitmap* picture)
{
    if (picture == markPicture)
        return;
    if (picture != nullptr)
        picture->remember();
    if (markPicture != nullptr)
        markPicture->forget();
    markPicture = picture;
    setDirty(true);
}

void CRadioButtons::setMarkedCell(int32_t cell)
{
    // All outside values become -1, so going from one to another counts as no change.
    if (cell < 0 || cell >= kCells)
        cell = -1;
    if (cell == markedCell)
        return;
    markedCell = cell;
    setDirty(true);
}

float CRadioButtons::getStep(int32_t i) const
{
    if (i < 0 || i >= kCells)
        return 0.0f;
    return (getStepMask() >> i) & 1u ? 1.0f : 0.0f;
}

void CRadioButtons::setStep(int32_t i, float v)
{
    if (i < 0 || i >= kCells)
        return;
    if (v >= 0.5f)
        stepMask.fetch_or(1u << i, std::memory_order_relaxed);
    else
        stepMask.fetch_and(~(1u << i), std::memory_order_relaxed);
    setDirty(true);
}

int32_t CRadioButtons::cellAt(const CPoint& where) const
{
    // With the row at x 0, x 40 gives 40 / 18 = cell 2; the clamp also keeps the shifts by cell
    // number within 0..15.
    return std::clamp((where.h - size.left) / cellWidth, 0, kCells - 1);
}

void CRadioButtons::draw(CDrawContext* context)
{
    if (background != nullptr) {
        // Read once, so that one pass draws a single consistent set of states even if setStep runs
        // meanwhile.
        const uint32_t mask = getStepMask();
        for (int32_t i = 0; i < kCells; ++i) {
            const CRect cell(size.left + cellWidth * i, size.top, size.left + cellWidth * i + cellWidth,
                             size.bottom);
            const CPoint source(numbered != 0 ? cellWidth * i : 0, (mask >> i) & 1u ? cellWidth : 0);
            background->draw(context, cell, source);
        }
        if (markedCell >= 0 && markPicture != nullptr) {
            const CRect cell(size.left + cellWidth * markedCell, size.top, size.left + cellWidth * (markedCell + 1),
                             size.bottom);
            markPicture->draw(context, cell);
        }
    }
    setDirty(false);
}

CMouseEventResult CRadioButtons::onMouseDown(const CPoint& where, CButtonState buttons)
{
    if ((buttons & kLButton) != 0) {
        beginEdit();
        const int32_t cell = cellAt(where);
        lastToggledStep = cell;
        flip(cell);
        if (listener != nullptr)
            listener->valueChanged(this);
    }
    // Updates pointerStep, sets the value and notifies. The cell already equals lastToggledStep,
    // so it is not flipped a second time.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRadioButtons::onMouseMoved(const CPoint& where, CButtonState buttons)
{
    pointerStep = cellAt(where);
    if ((buttons & kLButton) == 0)
        return kMouseEventHandled;
    // Only the previous cell is remembered: dragging from 3 to 4 and back flips cell 3 twice,
    // restoring it.
    if (pointerStep != lastToggledStep) {
        lastToggledStep = pointerStep;
        flip(lastToggledStep);
        invalid();
    }
    // The control's single value carries the state of the cell flipped last, 1 or 0.
    setValue(getStep(lastToggledStep));
    if (listener != nullptr)
        listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult CRadioButtons::onMouseUp(const CPoint&, CButtonState)
{
    endEdit();
    return kMouseEventHandled;
}

bool CRadioButtons::onWheel(const CPoint&, float distance, CButtonState)
{
    if (!getMouseEnabled())
        return false;
    // The cell comes from pointerStep, not from the wheel event's position, and is 0 until a press
    // or move sets it. A distance of 0 clears the cell.
    if (distance > 0.0f)
        stepMask.fetch_or(1u << pointerStep, std::memory_order_relaxed);
    else
        stepMask.fetch_and(~(1u << pointerStep), std::memory_order_relaxed);
    if (listener != nullptr)
        editOnce();
    return true;
}
