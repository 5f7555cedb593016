// Opens the SQLite file of a store so that a kill or a power loss at any instant leaves either
// the state before a write or the state after it: a write-ahead journal, synced in full at every
// commit. A file that is not a database or fails SQLite's quick check is set aside (renamed
// with a suffix, reported in the log), never silently replaced, and a new file is made.
//
//   sqlite3* db = ZVDatabaseFile::open(path);   // nullptr when not even a new file can be made
#pragma once

#include <string>

struct sqlite3;

class ZVDatabaseFile {
public:
    // `flags` are sqlite3_open_v2's; 0 means read-write, create. `setup` runs before the journal
    // is switched (settings a new file must have before its first page, such as auto_vacuum).
    static sqlite3* open(const std::string& path, int flags = 0, const char* setup = nullptr);
    // True when the open database reads back whole (its schema and SQLite's quick check).
    static bool isSound(sqlite3* db);
    // Runs SQLite once on a worker (an in-memory database: parse, write, read, check), so that the
    // first store a start opens on the main thread finds the library's code and state ready.
    static void prepareInBackground();
};
