#pragma once
// The class library's numbers: levels, requests, relation modes, use types and
// the ids of its error messages.

namespace abc {

// Levels returned by the steps of a procedure and by the error manager.
inline constexpr long Level_Benign = 0;
inline constexpr long Level_User = 1;
inline constexpr long Level_Program = 2;
inline constexpr long Level_Fatal = 3;
inline constexpr long Level_Cancel = 4;
inline constexpr long Level_Notify = 5;

// What a procedure is asked to do with a record.
inline constexpr long InsertRecord = 1;
inline constexpr long ChangeRecord = 2;
inline constexpr long DeleteRecord = 3;
inline constexpr long SelectRecord = 4;
inline constexpr long ViewRecord = 6;

inline constexpr long RequestCompleted = 1;
inline constexpr long RequestCancelled = 2;

// What a relation does to its children when the parent's linking fields change or the parent goes.
inline constexpr long RI_None = 0;
inline constexpr long RI_Restrict = 2;
inline constexpr long RI_Cascade = 3;

// FileManager::UseFile.
inline constexpr long UseType_Uses = 2;        // the file is about to be used: open it again if it was closed
inline constexpr long UseType_Initialize = 5;  // the manager is set up (keys registered)

// ValidateRecord's answers.
inline constexpr long Record_OK = 0;
inline constexpr long Record_OutOfRange = 1;
inline constexpr long Record_Filtered = 2;

// The key that copies a field of the last saved record into the control.
inline constexpr long HistoryKey = 0x2DE;

// Ids of the error manager's messages (the default block, errors.cpp).
namespace Msg {
inline constexpr long OpenFailed = 1;
inline constexpr long CreateFailed = 2;
inline constexpr long AddFailed = 3;
inline constexpr long PutFailed = 4;
inline constexpr long DuplicateKey = 5;
inline constexpr long RecordChanged = 6;
inline constexpr long RestrictDelete = 7;
inline constexpr long RestrictUpdate = 8;
inline constexpr long RecordNotFound = 9;
inline constexpr long NoRecords = 10;
inline constexpr long ConfirmDelete = 11;
inline constexpr long DeleteFailed = 13;
inline constexpr long DeleteIllegal = 14;
inline constexpr long LogoutFailed = 24;
inline constexpr long CommitFailed = 25;
inline constexpr long BuildFailed = 26;
}  // namespace Msg

}  // namespace abc
