// The leveled log of the system. Each function writes one line at its level when the shared
// logger's level is at least that level; a filtered call formats nothing. printf-style
// formats (strings as %s).
#pragma once

#include <cstdint>
#include <string>

void ZVSetLogLevel(uint32_t level);  // above 7 becomes 7
uint32_t ZVLogLevel();               // the shared logger's level; 7 before the logger is made
std::string ZVLogDirectory();        // the "Logs" folder holding "log.txt" and "log.txt.bak"

void ZVLogEmergency(const char* format, ...) __attribute__((format(printf, 1, 2)));  // 0 "<M>"
void ZVLogAlert(const char* format, ...) __attribute__((format(printf, 1, 2)));      // 1 "<A>"
void ZVLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));      // 3 "<E>"
void ZVLogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));    // 4 "<W>"
void ZVLogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));       // 6 "<I>"
void ZVLogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));      // 7 "<D>"
