#include "SqlLike.h"

namespace archive {

void registerLike(sqlite3*) {}

} // namespace archive
