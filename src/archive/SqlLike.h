#pragma once

struct sqlite3;

namespace archive {

// Replaces SQLite's two-argument like() on this connection with a faster one of the same
// meaning: % any run of characters, _ one character, ASCII letters without regard to case,
// other characters exactly; NULL when either side is NULL. The ESCAPE form stays SQLite's.
void registerLike(sqlite3* db);

} // namespace archive
