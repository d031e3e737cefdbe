// What the fault-injection tests share: run files of a generated frame, the
// programs run in a folder, and a user without root's powers for the cases
// that permission bits decide.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace quarlo::hardening {

// param.asc "W H L budget" and an inp.dat of W x H pseudo-random values with
// a large approximation corner, the same for the same seed.
void WriteRunFiles(const TempFolder& folder, int width, int height, int levels, int budget, unsigned seed);

ChildResult RunIn(const std::string& program, const TempFolder& folder, const std::vector<std::string>& args = {},
                const std::string& input = "");

// When the tests run as root, which ignores permission bits: the uid of
// "nobody", to run a program as; otherwise nothing (run as oneself).
std::optional<uid_t> UnprivilegedUser();

// Hands the folder to the unprivileged user (when there is one), so that it
// may write there.
void GiveFolderAway(const TempFolder& folder);

// Exit status of a child whose switch to another user was refused.
constexpr int kUserSwitchRefused = 123;

}  // namespace quarlo::hardening
