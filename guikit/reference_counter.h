#pragma once
// Shared ownership by counting: the creator holds the first reference;
// remember adds one, forget drops one and deletes the object at zero.
// Used on the GUI thread only.
#include <cstdint>

class CReferenceCounter {
public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    void remember() { ++references; }
    void forget();
    int32_t getNbReference() const { return references; }

protected:
    virtual ~CReferenceCounter() = default;

private:
    int32_t references = 1;
};
