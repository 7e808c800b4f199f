#pragma once
// The host's commands for the conversions between the translation file
// formats: each names the source and target files as the translation-file
// wizard leaves them and runs the converter the dispatcher would start. From
// the menu they run on the files the settings name now.

#include <string>
#include <vector>

namespace lm {

int batchTypToStr(const std::vector<std::string>& args, std::string& error);
int batchTypToTrn(const std::vector<std::string>& args, std::string& error);
int batchStrToTyp(const std::vector<std::string>& args, std::string& error);
int batchStrToTrn(const std::vector<std::string>& args, std::string& error);
int batchTrnToTyp(const std::vector<std::string>& args, std::string& error);
int batchTrnToStr(const std::vector<std::string>& args, std::string& error);
int batchTrnToTrn(const std::vector<std::string>& args, std::string& error);
int batchMergeTyp(const std::vector<std::string>& args, std::string& error);
int batchMergeStr(const std::vector<std::string>& args, std::string& error);

void menuTypToStr();
void menuTypToTrn();
void menuStrToTyp();
void menuStrToTrn();
void menuTrnToTyp();
void menuTrnToStr();
void menuTrnToTrn();
void menuMergeTyp();
void menuMergeStr();

}  // namespace lm
