// The hook through which a watching session keeps copies of a run.
#pragma once

#include <cstdint>
#include <memory>

#include "host/contract/frontend.h"

namespace host {

// Where a watching session copies a run. The run asks it at every frame the
// program presents, before anything else sees that frame, and the session
// may fork the process there. Null: the run goes on as it was. A front-end:
// this process is a copy that goes on with that front-end, watched from this
// frame on exactly as a run whose start frame is the next one.
class CopyPoint {
public:
    virtual ~CopyPoint() = default;
    virtual std::unique_ptr<FrontEnd> atFrame(uint64_t frame) = 0;
};

}  // namespace host
