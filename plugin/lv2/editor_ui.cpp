#include "plugin/lv2/editor_ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/tessarel_editor.h"
#include "plugin/lv2/atom_reading.h"
#include "plugin/lv2/control_values.h"
#include "plugin/lv2/lv2_layout.h"

namespace tessarel::lv2 {

namespace {

// Format 0 is the LV2 UI convention for a plain float.
constexpr uint32_t kFloatProtocol = 0; // a control port value, as float

} // namespace

EditorUi::EditorUi(const UiHost& uiHost) : host(uiHost), urids(*uiHost.map)
{
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(host.map));
    // Hosts report every control port right after instantiation; the
    // program name comes from the DSP once it answers.
    for (float& value : values)
        value = 0.0f;
    editor = std::make_unique<TessarelEditor>(*this);
    editor->setHostScale(host.scaleFactor); // 0: no hint, the desktop decides
    editor->setWindowResizer(this);
}

EditorUi::~EditorUi()
{
    if (editor)
        editor->close();
    // The DSP stops telling a UI that is no longer there.
    if (announced)
        sendMessage(urids.uiClosed, [] { return true; });
}

bool EditorUi::open()
{
    if (!editor->open(host.parent) || !editor->isOpen())
        return false;
    // The window's real size (720 x 90 times the scale in use).
    const CRect window = editor->getWindowRect();
    resizeWindow(window.width(), window.height());
    // Ask the DSP for what ports do not carry, and to tell this UI what
    // changes from now on.
    announced = sendMessage(urids.uiOpened, [] { return true; });
    return true;
}

bool EditorUi::resizeWindow(int32_t width, int32_t height)
{
    if (host.resize == nullptr || host.resize->ui_resize == nullptr)
        return true; // a host without ui:resize sizes its window from ours
    return host.resize->ui_resize(host.resize->handle, width, height) == 0;
}

LV2UI_Widget EditorUi::widget() const
{
    // Without a frame there is no window to report, so the widget is null.
    const CFrame* frame = editor->getFrame();
    return frame != nullptr ? reinterpret_cast<LV2UI_Widget>(frame->getSystemWindow()) : nullptr;
}

int EditorUi::idle()
{
    editor->idle();
    return 0;
}

void EditorUi::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (buffer == nullptr)
        return;
    if (format == kFloatProtocol) {
        // The value is shown but not written back, so a host update does not echo to the host.
        if (isControlPort(port) && size == sizeof(float)) {
            float value;
            std::memcpy(&value, buffer, sizeof value);
            const int32_t index = parameterOfPort(port);
            mirror(index, effectValueOfPort(index, value));
        }
        return;
    }
    // The size must cover the atom header before the header is read; that also keeps the
    // subtraction below from wrapping. Then the body has to fit in what remains.
    if (format == urids.atomEventTransfer && port == kPortNotify && size >= sizeof(LV2_Atom)) {
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        if (atom->size <= size - sizeof(LV2_Atom))
            receiveMessage(*atom);
    }
}

void EditorUi::receiveMessage(const LV2_Atom& atom)
{
    const uint32_t type = objectType(atom, urids);
    if (type == urids.learnedChange) {
        // A learned controller moved a parameter: the host records it only
        // when the UI writes the port.
        double index = -1.0;
        double value = 0.0;
        // What reaches the host is what the effect would take: a value that
        // is no number is dropped, a fraction outside 0...1 is clamped.
        if (numberValue(objectProperty(atom, urids.index), urids, index) && index >= 0.0 && index < static_cast<double>(kNumParams) &&
            numberValue(objectProperty(atom, urids.value), urids, value) && std::isfinite(value))
            setParameterAutomated(static_cast<int32_t>(index), static_cast<float>(std::clamp(value, 0.0, 1.0)));
    } else if (type == urids.portChange) {
        double index = -1.0;
        double value = 0.0;
        if (numberValue(objectProperty(atom, urids.index), urids, index) && index >= 0.0 && index < static_cast<double>(kNumParams) &&
            numberValue(objectProperty(atom, urids.value), urids, value))
            followPort(static_cast<int32_t>(index), static_cast<float>(value));
    } else if (type == urids.playingStep) {
        double word = 0.0;
        if (numberValue(objectProperty(atom, urids.value), urids, word) && word >= 0.0 && word < 256.0) {
            const engine::PlayingStep step{static_cast<uint32_t>(word)};
            if (step.played())
                lastStep = engine::PlayingStep::make(step.step(), step.linked(), step.bypass(), ++stepMessages);
        }
    } else if (type == urids.patternChoice) {
        double notes = -1.0;
        double quantise = -1.0;
        if (numberValue(objectProperty(atom, urids.index), urids, notes) && notes >= 0.0 && notes < kNumNoteModes &&
            numberValue(objectProperty(atom, urids.value), urids, quantise) && quantise >= 0.0 &&
            quantise < kNumQuantiseModes)
            choice = PatternChoice{static_cast<NoteMode>(static_cast<int>(notes)),
                                   static_cast<Quantise>(static_cast<int>(quantise))};
    } else if (type == urids.programName) {
        ++programMessages; // a program change or a loaded state: a new undo history
        const LV2_Atom* name = objectProperty(atom, urids.name);
        if (name != nullptr && name->type == urids.atomString) {
            const char* text = reinterpret_cast<const char*>(name + 1);
            const size_t length = strnlen(text, name->size);
            const size_t kept = length < static_cast<size_t>(kMaxNameLength) ? length : kMaxNameLength;
            std::memcpy(programName, text, kept);
            programName[kept] = '\0';
        }
    }
}

void EditorUi::mirror(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    // The effect's clamp: NaN and values below 0 become 0, above 1 become 1.
    value = value > 1.0f ? 1.0f : value >= 0.0f ? value : 0.0f;
    values[index] = value;
    editor->setParameter(index, value);
}

void EditorUi::followPort(int32_t index, float portValue)
{
    // Our own writes come back too, a block or more late, when the user
    // may have moved on: one of them only retires it and those before it.
    OwnWrites& own = ownWrites[index];
    for (uint32_t back = 0; back < own.count; ++back) {
        const uint32_t slot = (own.next + OwnWrites::kKept - 1 - back) % OwnWrites::kKept;
        if (std::memcmp(&own.values[slot], &portValue, sizeof portValue) == 0) {
            own.count = back; // the newer ones stay
            return;
        }
    }
    own.count = 0;
    mirror(index, effectValueOfPort(index, portValue));
}

float EditorUi::getParameter(int32_t index)
{
    return isParameterIndex(index) ? values[index] : 0.0f;
}

void EditorUi::setParameterAutomated(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    const float portValue = portValueOfEffect(index, value);
    host.write(host.controller, portOfParameter(index), sizeof portValue, kFloatProtocol, &portValue);
    OwnWrites& own = ownWrites[index];
    own.values[own.next] = portValue;
    own.next = (own.next + 1) % OwnWrites::kKept;
    own.count = own.count < OwnWrites::kKept ? own.count + 1 : OwnWrites::kKept;
    mirror(index, effectValueOfPort(index, portValue));
}

void EditorUi::beginEdit(int32_t index)
{
    if (isParameterIndex(index) && host.touch != nullptr && host.touch->touch != nullptr)
        host.touch->touch(host.touch->handle, portOfParameter(index), true);
}

void EditorUi::endEdit(int32_t index)
{
    if (isParameterIndex(index) && host.touch != nullptr && host.touch->touch != nullptr)
        host.touch->touch(host.touch->handle, portOfParameter(index), false);
}

void EditorUi::setParameter(int32_t index, float value)
{
    // A change while learning, which the host does not record: it goes to
    // the DSP as a message; the port keeps the host's value.
    if (!isParameterIndex(index))
        return;
    // Index and value travel under the keys that handleMessage in the DSP looks up. A forge call
    // returns 0 when the buffer is full, which abandons the message.
    sendMessage(urids.quietChange, [&] {
        return lv2_atom_forge_key(&forge, urids.index) != 0 && lv2_atom_forge_int(&forge, index) != 0 &&
               lv2_atom_forge_key(&forge, urids.value) != 0 && lv2_atom_forge_float(&forge, value) != 0;
    });
    // No conversion to the port's scale here: the message carries the normalised value, which the
    // DSP passes straight to its core.
    mirror(index, value);
}

// The index is not checked here; the DSP accepts -1 up to the last parameter and ignores others.
void EditorUi::setLearnTarget(int32_t index)
{
    sendMessage(urids.learnTarget, [&] {
        return lv2_atom_forge_key(&forge, urids.index) != 0 && lv2_atom_forge_int(&forge, index) != 0;
    });
}

void EditorUi::setLearnMode(bool on)
{
    sendMessage(urids.learnMode, [&] {
        return lv2_atom_forge_key(&forge, urids.value) != 0 && lv2_atom_forge_bool(&forge, on) != 0;
    });
}

void EditorUi::setPatternChoice(PatternChoice newChoice)
{
    choice = newChoice;
    sendMessage(urids.patternChoice, [&] {
        return lv2_atom_forge_key(&forge, urids.index) != 0 &&
               lv2_atom_forge_int(&forge, static_cast<int32_t>(newChoice.notes)) != 0 &&
               lv2_atom_forge_key(&forge, urids.value) != 0 &&
               lv2_atom_forge_int(&forge, static_cast<int32_t>(newChoice.quantise)) != 0;
    });
}

// Copies the whole array, so the caller's buffer must hold kNameSize bytes, however short the name
// is.
void EditorUi::getProgramName(char* name)
{
    if (name != nullptr)
        std::memcpy(name, programName, sizeof programName);
}

template <class Body>
bool EditorUi::sendMessage(LV2_URID type, Body&& body)
{
    alignas(LV2_Atom) uint8_t buffer[128];
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    if (lv2_atom_forge_object(&forge, &frame, 0, type) == 0 || !body())
        return false;
    lv2_atom_forge_pop(&forge, &frame);
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    host.write(host.controller, kPortMidiIn, static_cast<uint32_t>(sizeof(LV2_Atom) + atom->size),
               urids.atomEventTransfer, buffer);
    return true;
}

} // namespace tessarel::lv2
