#pragma once

#include "tests/support/files/MutationRunner.h"

#include <string>
#include <vector>

// The readers under mutation, one table per area. Each read runs in a scratch folder that is the
// current directory, with the data key kMutationDataKey set.
const std::vector<MutationReader>& FoundationMutationReaders();
const std::vector<MutationReader>& TextureMutationReaders();
const std::vector<MutationReader>& ClientMutationReaders();
const std::vector<MutationReader>& NetMutationReaders();
const std::vector<MutationReader>& AccountMutationReaders();
const std::vector<MutationReader>& EffectMutationReaders();
const std::vector<MutationReader>& SceneMutationReaders();
const std::vector<MutationReader>& ItemMutationReaders();
const std::vector<MutationReader>& MeshMutationReaders();
const std::vector<MutationReader>& LauncherMutationReaders();
const std::vector<MutationReader>& SessionMutationReaders();
const std::vector<MutationReader>& MessengerMutationReaders();
const std::vector<MutationReader>& InventoryMutationReaders();
const std::vector<MutationReader>& MatchResultMutationReaders();
const std::vector<MutationReader>& GuildMutationReaders();
const std::vector<MutationReader>& ScreenMutationReaders();
const std::vector<MutationReader>& MatchMutationReaders();
const std::vector<MutationReader>& MapMutationReaders();
const std::vector<MutationReader>& MapScriptMutationReaders();
const std::vector<MutationReader>& PlayerMutationReaders();
const std::vector<MutationReader>& ShopMutationReaders();
const std::vector<MutationReader>& RoomMutationReaders();
const std::vector<MutationReader>& MatchScreenMutationReaders();
const std::vector<MutationReader>& RandomFloorMutationReaders();
const std::vector<MutationReader>& HouseMutationReaders();

const char* const kMutationDataKey = "Mutation key 17";

// Helpers the entries share.
bool WriteInputFile(const std::string& path, const std::string& bytes);
std::string Utf8Of(const wchar_t* text);
// A fault text for a count that cannot come from an input of inputSize bytes.
std::string CheckAtMost(const char* what, size_t count, size_t limit);
