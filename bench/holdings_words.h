// Code page 936 words that generated holdings records are made of.
#pragma once

#include <string>
#include <vector>

namespace bench {

extern const std::vector<std::string> kTitleWords;
extern const std::vector<std::string> kSurnames;
extern const std::vector<std::string> kGivenNames;
extern const std::vector<std::string> kAuthorRoles;
extern const std::vector<std::string> kPublishers;

}  // namespace bench
