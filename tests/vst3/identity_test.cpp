// The module as a host scans it: factory, class info, the class id hosts
// replace VST 2.4 instances by, interfaces, buses and processing set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "plugin/vst3/class_id.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

// Looks at the built module from the host's side of its interfaces: what the factory says of its
// one class, how the class id is derived, which interfaces an instance answers to, and which buses
// and set-ups it accepts or refuses. Each test loads its own module or host, stops at once if
// loading failed, and shares no state with the others. Text fields are read through textOf, which
// stops at the first NUL or at the field's size, so a field filled to its end is read no further.
std::string textOf(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

TEST(Vst3Identity, FactoryAndClassInfo)
{
    Vst3Module module;
    ASSERT_TRUE(module.loaded()) << module.failure;
    PFactoryInfo factoryInfo{};
    ASSERT_EQ(module.factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_EQ(textOf(factoryInfo.vendor, 64), "Velmora Audio");
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(module.factory->countClasses(), 1);

    PClassInfo info{};
    ASSERT_EQ(module.factory->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(textOf(info.name, 64), "Tessarel");
    EXPECT_EQ(textOf(info.category, 32), "Audio Module Class");
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_NE(module.factory->getClassInfo(1, &info), kResultOk);
    EXPECT_NE(module.factory->getClassInfo(0, nullptr), kResultOk);

    void* obj = nullptr;
    ASSERT_EQ(module.factory->queryInterface(IPluginFactory3::kIid, &obj), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(obj);
    PClassInfo2 info2{};
    ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(textOf(info2.subCategories, 128), "Fx|Dynamics");
    EXPECT_EQ(textOf(info2.vendor, 64), "Velmora Audio");
    EXPECT_EQ(textOf(info2.version, 64), "4.0.0");
    // The three descriptions of the class must carry the same id, as a host may read any of them
    // and later pass that id to createInstance.
    EXPECT_TRUE(info2.cid == info.cid);
    PClassInfoW infoW{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(utf8Of(infoW.name, 64), "Tessarel");
    EXPECT_EQ(utf8Of(infoW.vendor, 64), "Velmora Audio");
    EXPECT_EQ(utf8Of(infoW.version, 64), "4.0.0");
    EXPECT_EQ(textOf(infoW.subCategories, 128), "Fx|Dynamics");
    EXPECT_TRUE(infoW.cid == info.cid);
    factory3->release();
}

TEST(Vst3Identity, ClassIdFollowsTheVst2Scheme)
{
    // "VST", 'Tsrl', "tessarel" NUL-padded to nine characters.
    const uint8_t scheme[16] = {0x56, 0x53, 0x54, 0x54, 0x73, 0x72, 0x6C, 0x74,
                                0x65, 0x73, 0x73, 0x61, 0x72, 0x65, 0x6C, 0x00};
    Vst3Module module;
    ASSERT_TRUE(module.loaded()) << module.failure;
    PClassInfo info{};
    ASSERT_EQ(module.factory->getClassInfo(0, &info), kResultOk);
#if defined(_WIN32)
    // COM order: the first word and the second's halves little-endian.
    const uint8_t expected[16] = {0x54, 0x54, 0x53, 0x56, 0x72, 0x73, 0x74, 0x6C,
                                  0x65, 0x73, 0x73, 0x61, 0x72, 0x65, 0x6C, 0x00};
#else
    // Elsewhere the bytes stand in written order: 3 for VST, 4 for the code and 9 for the name
    // make 16. On Windows 56 53 54 54 becomes 54 54 53 56, then 73 72 and 6C 74 are each swapped,
    // and the last eight stay. scheme is used only in this branch, so the void cast below keeps
    // the Windows build free of an unused variable.
    const uint8_t (&expected)[16] = scheme;
#endif
    EXPECT_EQ(std::memcmp(info.cid.bytes, expected, 16), 0);
    // The derivation itself: case and length of the name.
    EXPECT_TRUE(vst3::classIdFromVst2(0x5473726C, "TESSAREL") == info.cid);
    // Capitals are lowered, so TESSAREL gave the same id. A ninth character does change it: 0x32
    // then stands where the real id has NUL.
    EXPECT_FALSE(vst3::classIdFromVst2(0x5473726C, "Tessarel2") == info.cid);
    // Only nine characters of the name fit, so jkl is dropped and the id ends in 0x61 to 0x69, the
    // lowered abcdefghi.
    const TUID longName = vst3::classIdFromVst2(0x41424344, "Abcdefghijkl");
    const TUID expectedLong = makeTuid(0x56535441, 0x42434461, 0x62636465, 0x66676869);
    EXPECT_TRUE(longName == expectedLong);
    (void)scheme;
}

TEST(Vst3Identity, WorksInAHostThatNeverCallsTheEntryFunctions)
{
    // The second argument leaves the module's entry function uncalled, which entered confirms;
    // loading, processing and saving must work all the same.
    Vst3Module module(Vst3Module::defaultPath(), false);
    ASSERT_TRUE(module.loaded()) << module.failure;
    EXPECT_FALSE(module.entered);
    Vst3TestHost host(&module);
    ASSERT_TRUE(host.loaded()) << host.failure();
    ASSERT_TRUE(host.activate(44100.0, 64));
    float left[64] = {}, right[64] = {};
    float* io[2] = {left, right};
    ProcessContext context = playingContext(0.0, 120.0, 44100.0);
    EXPECT_EQ(host.process(io, io, 64, nullptr, &context), kResultOk);
    EXPECT_EQ(host.saveState().size(), 2908u);
}

TEST(Vst3Identity, InstancesAreMadeOnlyForTheClassAndKnownInterfaces)
{
    Vst3Module module;
    ASSERT_TRUE(module.loaded()) << module.failure;
    PClassInfo info{};
    module.factory->getClassInfo(0, &info);
    // Starts as a non-null dummy, never dereferenced, so that the null checks below prove
    // createInstance cleared it on failure.
    void* obj = reinterpret_cast<void*>(1);
    TUID other = info.cid;
    // One flipped bit in the last byte is enough to make the id unknown.
    other.bytes[15] ^= 1;
    EXPECT_NE(module.factory->createInstance(reinterpret_cast<const char*>(other.bytes),
                                             reinterpret_cast<const char*>(IComponent::kIid.bytes), &obj),
              kResultOk);
    EXPECT_EQ(obj, nullptr);
    obj = reinterpret_cast<void*>(1);
    EXPECT_NE(module.factory->createInstance(reinterpret_cast<const char*>(info.cid.bytes),
                                             reinterpret_cast<const char*>(IPlugView::kIid.bytes), &obj),
              kResultOk);
    EXPECT_EQ(obj, nullptr);
    // Asked for the controller or the processor directly, it is the same
    // single component.
    ASSERT_EQ(module.factory->createInstance(reinterpret_cast<const char*>(info.cid.bytes),
                                             reinterpret_cast<const char*>(IEditController::kIid.bytes), &obj),
              kResultOk);
    // Both interfaces count on one object: releasing the component leaves the controller's
    // reference, and releasing that one returns 0.
    auto* controller = static_cast<IEditController*>(obj);
    void* component = nullptr;
    ASSERT_EQ(controller->queryInterface(IComponent::kIid, &component), kResultOk);
    static_cast<IComponent*>(component)->release();
    EXPECT_EQ(controller->release(), 0u);
}

TEST(Vst3Identity, InterfacesOfTheSingleComponent)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    void* unknown = nullptr;
    // By COM's rule of identity, asking any interface of an object for FUnknown gives the same
    // pointer, so this one is what the loop compares with.
    ASSERT_EQ(host.component->queryInterface(FUnknown::kIid, &unknown), kResultOk);
    for (const TUID& iid : {IPluginBase::kIid, IComponent::kIid, IAudioProcessor::kIid, IEditController::kIid,
                            IMidiMapping::kIid, IUnitInfo::kIid, IProcessContextRequirements::kIid}) {
        void* obj = nullptr;
        ASSERT_EQ(host.component->queryInterface(iid, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        // Every interface leads back to the one identity.
        void* back = nullptr;
        ASSERT_EQ(static_cast<FUnknown*>(obj)->queryInterface(FUnknown::kIid, &back), kResultOk);
        EXPECT_EQ(back, unknown);
        static_cast<FUnknown*>(back)->release();
        static_cast<FUnknown*>(obj)->release();
    }
    for (const TUID& iid : {IPlugView::kIid, IPluginFactory::kIid, IBStream::kIid, IEditController2::kIid}) {
        // A refusal must also null the out pointer, which therefore starts as non-null.
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(host.component->queryInterface(iid, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
    EXPECT_EQ(host.component->queryInterface(IComponent::kIid, nullptr), kInvalidArgument);
    static_cast<FUnknown*>(unknown)->release();

    TUID controllerId{};
    // This answer tells the host that there is no separate controller class, so it asks the
    // component itself for IEditController.
    EXPECT_EQ(host.component->getControllerClassId(controllerId), kNotImplemented);
    EXPECT_EQ(host.processor->getLatencySamples(), 0u);
    EXPECT_EQ(host.processor->getTailSamples(), 0u);
    auto* requirements = host.query<IProcessContextRequirements>();
    ASSERT_NE(requirements, nullptr);
    const uint32_t needs = requirements->getProcessContextRequirements();
    // The comparison is exact, 4 + 64 + 1024 = 1092, so a further need of the processor has to be
    // added here too.
    EXPECT_EQ(needs, (1u << 2) | (1u << 6) | (1u << 10)); // position, tempo, transport state
}

TEST(Vst3Identity, BusesAndArrangements)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    IComponent* c = host.component;
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);
    BusInfo bus{};
    ASSERT_EQ(c->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
    ASSERT_EQ(c->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.mediaType, kEvent);
    // Each of these calls is wrong in one way: an index past the single audio input, a direction
    // that has no event bus, and 7, which is no media type.
    EXPECT_NE(c->getBusInfo(kAudio, kInput, 1, bus), kResultOk);
    EXPECT_NE(c->getBusInfo(kEvent, kOutput, 0, bus), kResultOk);
    EXPECT_NE(c->getBusInfo(7, kInput, 0, bus), kResultOk);

    SpeakerArrangement stereo = speaker::kStereo, mono = speaker::kMono;
    EXPECT_EQ(host.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    EXPECT_EQ(host.processor->setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(host.processor->setBusArrangements(&stereo, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(host.processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultFalse);
    // Starts as 0 so that stereo must come from the call, which also shows that the refused
    // arrangements above changed nothing.
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(host.processor->getBusArrangement(kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, speaker::kStereo);
    EXPECT_EQ(host.processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(host.processor->canProcessSampleSize(kSample64), kResultTrue);
    EXPECT_EQ(host.processor->canProcessSampleSize(2), kResultFalse);
}

TEST(Vst3Identity, ProcessingSetUpRefusesWhatItCannotRun)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    // Each set-up is bad in one field only, so no refusal can hide behind another: rate 0,
    // negative or NaN, an unknown sample size, a negative block size.
    for (ProcessSetup bad : {ProcessSetup{kRealtime, kSample32, 512, 0.0}, ProcessSetup{kRealtime, kSample32, 512, -1.0},
                             ProcessSetup{kRealtime, kSample32, 512, std::nan("")},
                             ProcessSetup{kRealtime, 5, 512, 44100.0}, ProcessSetup{kRealtime, kSample32, -1, 44100.0}})
        EXPECT_NE(host.processor->setupProcessing(bad), kResultOk);
    // Processing before activation does nothing and says so.
    float buffer[64] = {};
    float* io[2] = {buffer, buffer};
    EXPECT_NE(host.process(io, io, 64, nullptr, nullptr), kResultOk);
    ASSERT_TRUE(host.activate(44100.0, 64));
    // Parameter changes and context may both be null, but a negative sample count is an error.
    EXPECT_EQ(host.process(io, io, 64, nullptr, nullptr), kResultOk);
    EXPECT_EQ(host.process(io, io, -5, nullptr, nullptr), kInvalidArgument);
}

} // namespace
} // namespace tessarel::testing
