#pragma once
// A POSIX ACL as the kernel stores it in system.posix_acl_access, built by
// hand so that tests need no ACL library: version 2, then one entry per
// {tag, permission bits, id}. Tags: 0x01 owner, 0x02 a user, 0x04 the group,
// 0x08 a group, 0x10 the mask, 0x20 others; the id is used by 0x02 and 0x08.
#include <cstdint>
#include <initializer_list>
#include <string>

struct AclEntry {
  std::uint16_t tag, perm;
  std::uint32_t id = 0xFFFFFFFFu;
};

inline std::string posixAcl(std::initializer_list<AclEntry> entries) {
  std::string v;
  auto add = [&](const auto& x) { v.append(reinterpret_cast<const char*>(&x), sizeof x); };
  add(std::uint32_t{2});
  for (const AclEntry& e : entries) add(e.tag), add(e.perm), add(e.id);
  return v;
}
