#include "qvcleancore/autolayout/census.h"

namespace qv {

void CensusLists(const ISong&, std::string_view) {}

}  // namespace qv
