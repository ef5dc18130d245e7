// The process-wide empty sequence.
#include "VodororDLL/runtime/Sequence.h"

EmptySequence* EmptySequence::GetTheEmptySequence() {
    static EmptySequence theEmptySequence;
    return &theEmptySequence;
}
