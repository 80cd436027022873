/*
 * Gives the state factory interface's virtual destructor its one definition.
 */
#include "qvcore/page/positionstate.h"

namespace qv {

IStateFactory::~IStateFactory() = default;

}  // namespace qv
