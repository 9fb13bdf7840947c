// The factory: one class, an audio effect that is its own edit controller.
// It lives as long as the module; reference counting does nothing.
#include "plugin/vst3/factory.h"

#include <cstring>
#include <iterator>

#include "plugin/vst3/component_factory.h"
#include "plugin/vst3/identity.h"
#include "plugin/vst3/text_copy.h"

namespace tessarel::vst3 {

namespace {

// Describes a single plug-in class to the host and creates instances of it. The class-info calls
// fill their records through shared templates, so the same identity appears in each. The host
// hands a class id back to createInstance, which compares it by bytes and passes the wanted
// interface on to createComponent. Factory has no fields, so one static object serves every
// caller.
bool sameId(const void* raw, const TUID& id)
{
    return raw != nullptr && std::memcmp(raw, id.bytes, sizeof id.bytes) == 0;
}

// The one class, in any of the three class-info records; the capacities
// are counted in characters of each field's own type.
template <class Info>
void fillClassInfo(Info* info)
{
    // Fields that nothing assigns afterwards reach the host as zero.
    std::memset(info, 0, sizeof *info);
    info->cid = kComponentClassId;
    info->cardinality = kManyInstances;
    copyText(info->category, std::size(info->category), kCategory);
    copyText(info->name, std::size(info->name), kProductName);
}

template <class Info>
void fillClassInfo2(Info* info)
{
    // Must come first: it clears the whole record, so anything set earlier would be lost.
    fillClassInfo(info);
    info->classFlags = kClassFlags;
    copyText(info->subCategories, std::size(info->subCategories), kSubCategories);
    copyText(info->vendor, std::size(info->vendor), kVendorName);
    copyText(info->version, std::size(info->version), kVersionText);
    copyText(info->sdkVersion, std::size(info->sdkVersion), kInterfaceVersion);
}

class Factory final : public IPluginFactory3 {
public:
    // One pointer answers all four ids, since the older factory interfaces are bases of
    // IPluginFactory3. No reference is taken because the count is fixed.
    tresult queryInterface(const TUID& iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        if (iid == FUnknown::kIid || iid == IPluginFactory::kIid || iid == IPluginFactory2::kIid ||
            iid == IPluginFactory3::kIid) {
            *obj = static_cast<IPluginFactory3*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        // Here sizeof serves as the capacity because these fields are arrays of one-byte
        // characters; wide fields would need std::size, as in the class records.
        copyText(info->vendor, sizeof info->vendor, kVendorName);
        copyText(info->url, sizeof info->url, kVendorUrl);
        copyText(info->email, sizeof info->email, kVendorEmail);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    int32_t countClasses() override { return 1; }

    tresult getClassInfo(int32_t index, PClassInfo* info) override
    {
        if (info == nullptr || index != 0)
            return kInvalidArgument;
        fillClassInfo(info);
        return kResultOk;
    }

    tresult getClassInfo2(int32_t index, PClassInfo2* info) override
    {
        // With countClasses answering 1, index 0 is the one valid value; 1 or -1 is refused and
        // the record left untouched.
        if (info == nullptr || index != 0)
            return kInvalidArgument;
        fillClassInfo2(info);
        return kResultOk;
    }

    tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) override
    {
        if (info == nullptr || index != 0)
            return kInvalidArgument;
        fillClassInfo2(info);
        return kResultOk;
    }

    tresult setHostContext(FUnknown*) override { return kResultOk; }

    // Both ids are raw bytes despite the string type, so they are compared and copied at the fixed
    // size of TUID and never measured as text. After the null check on obj, a refused request
    // leaves it null.
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        *obj = nullptr;
        if (!sameId(cid, kComponentClassId) || iid == nullptr)
            return kNoInterface;
        TUID wanted;
        std::memcpy(wanted.bytes, iid, sizeof wanted.bytes);
        return createComponent(wanted, obj);
    }
};

} // namespace

IPluginFactory3* pluginFactory()
{
    // Built on the first call; later calls return the same address, which the caller must not
    // delete.
    static Factory factory;
    return &factory;
}

} // namespace tessarel::vst3
