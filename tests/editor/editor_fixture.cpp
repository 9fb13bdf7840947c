/*
 * Plays the host around an effect and its editor, so that a test can act on both ends. Requests go
 * in through the function pointers of the effect's AEffect, and what the effect calls back lands
 * in one process-wide record behind a mutex. The fixture empties that record before it builds a
 * new effect, so a test sees the calls made since its own start. openWindow() has to come before
 * the pointer helpers, because they need the editor's frame.
 */
#include "editor_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "editor/control_tags.h"
#include "params/user_folder.h"
#include "tests/support/user_folders.h"

namespace editortest {

HostRecord& HostRecord::instance()
{
    static HostRecord record;
    return record;
}

intptr_t VSTCALLBACK HostRecord::callback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    HostRecord& r = instance();
    const std::lock_guard lock(r.mutex);
    r.calls.push_back({opcode, index, opt});
    return 0;
}

std::vector<Call> HostRecord::callsOf(int32_t opcode) const
{
    // The matches are copied under the lock, so the caller can walk them while another thread
    // still adds calls.
    const std::lock_guard lock(mutex);
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.opcode == opcode)
            out.push_back(c);
    return out;
}

void HostRecord::clear()
{
    const std::lock_guard lock(mutex);
    calls.clear();
}

std::filesystem::path PrivateConfigFolder::folder;

void PrivateConfigFolder::SetUp()
{
    folder = std::filesystem::temp_directory_path() / ("tessarel-editor-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config");
    tessarel::testing::setUserFolders(folder, folder / "config");
}

void PrivateConfigFolder::TearDown()
{
    std::filesystem::remove_all(folder);
}

std::filesystem::path PrivateConfigFolder::userFile()
{
#if defined(_WIN32)
    std::filesystem::path userFolder;
    tessarel::platform::userFolder(userFolder);
    return userFolder / "Tessarel.dat";
#else
    return folder / "config" / "Tessarel" / "Tessarel.dat";
#endif
}

void EditorFixture::SetUp()
{
    clearCalls();
    effect = std::make_unique<tessarel::vst2::Tessarel>(&HostRecord::callback);
    editor = dynamic_cast<tessarel::TessarelEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
}

void EditorFixture::TearDown()
{
    effect.reset();
}

intptr_t EditorFixture::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    AEffect* e = effect->getAeffect();
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

void EditorFixture::hostSet(int32_t index, float value)
{
    AEffect* e = effect->getAeffect();
    e->setParameter(e, index, value);
}

void EditorFixture::openWindow()
{
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    ASSERT_NE(editor->getFrame(), nullptr);
    idle();
}

CControl* EditorFixture::control(int32_t tag) const
{
    CFrame* f = editor->getFrame();
    // The search covers the frame's direct children, takes the first match and gives null while
    // there is no frame.
    for (int32_t i = 0; f != nullptr && i < f->getNbViews(); ++i)
        if (auto* c = dynamic_cast<CControl*>(f->getView(i)); c != nullptr && c->getTag() == tag)
            return c;
    return nullptr;
}

std::string EditorFixture::status()
{
    idle();
    const auto* display = controlOf<CDisplay>(tessarel::editor::kTagStatus);
    return display != nullptr ? display->getText() : "<no status line>";
}

std::string EditorFixture::statusAt(int x, int y)
{
    gt::mouseMove(frame(), x, y);
    return status();
}

std::vector<Call> EditorFixture::gestures() const
{
    // Begins are listed first and ends after them, not in the order of the calls: begin 3, end 3,
    // begin 4 comes out as begin 3, begin 4, end 3.
    std::vector<Call> out;
    for (const Call& c : HostRecord::instance().callsOf(audioMasterBeginEdit))
        out.push_back(c);
    for (const Call& c : HostRecord::instance().callsOf(audioMasterEndEdit))
        out.push_back(c);
    return out;
}

void EditorFixture::controlChange(int channel, int controller, int value)
{
    // Channels count from 0, so channel 2 makes the status byte 0xB2. The list holds a pointer to
    // this local event, so both are valid only during the dispatch below.
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(0xB0 | (channel & 15));
    event.midiData[1] = static_cast<char>(controller);
    event.midiData[2] = static_cast<char>(value);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    dispatch(effProcessEvents, 0, 0, &events);
}

void EditorFixture::clickItem(int level, int item)
{
    ASSERT_NE(menu(), nullptr);
    const CRect r = menu()->getItemRect(level, item);
    ASSERT_FALSE(r.isEmpty()) << "level " << level << " item " << item;
    gt::mouseMove(frame(), r.left + 4, r.top + 4);
    gt::click(frame(), r.left + 4, r.top + 4);
    idle();
}

CPoint stepCell(int row, int cell)
{
    // Rows are not stacked in index order: row 2 is at the top, row 3 at the bottom. Row 3, cell 3
    // gives x = 216 + 54 + 9 = 279 and y = 72 + 9 = 81.
    static const int tops[4] = {18, 54, 0, 72};
    return {216 + 18 * cell + 9, tops[row] + 9};
}

} // namespace editortest
