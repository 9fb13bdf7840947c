/*
 * Drops a reference, destroying the object within the call at zero.
 */
#include "guikit/reference_counter.h"

void CReferenceCounter::forget()
{
    if (--references == 0)
        delete this;
}
