// In-memory file set behind the native KERNEL32 stand-in when the fuzzers choose it: each
// call keeps the POSIX contract of its namesake (result, errno, a handle outliving the
// unlink or rename of its file), so the stand-in above it cannot tell the two apart.
//   MemoryOpen, MemoryRead, MemoryWrite, MemorySeek, MemoryTruncate, MemoryClose,
//   MemoryFileStat, MemoryStat, MemoryUnlink, MemoryRename, MemoryMakeDirectory,
//   MemoryRemoveDirectory, MemoryReadFile, MemoryChangeCount, MemoryClear
#include "platform/memory_files.h"

#include "platform/kernel32.h"
#include "platform/native_paths.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One file or folder. The map and the open handles share ownership of it, so its bytes last until
// both have let go. For a folder, data stays empty.
struct Node {
  bool isDirectory;
  std::string data;
};

// One slot of the descriptor table. Descriptor 3 is slot 0, descriptor 4 is slot 1, and so on.
// Each open gets its own position, even when two handles share one node.
struct Handle {
  std::shared_ptr<Node> node;   // empty while the slot is free
  off_t position;
  int access;                   // O_RDONLY, O_WRONLY or O_RDWR
};

// Descriptors below this are the standard streams on a host, never a memory handle.
const int kFirstDescriptor = 3;
// Both modes are only reported through stat; no call here checks the permission bits.
const mode_t kFileMode = S_IFREG | 0666;
const mode_t kDirectoryMode = S_IFDIR | 0777;

// Keys are paths as Normalise writes them, so one file has one key. The sorted order matters too:
// everything below a folder lies in one unbroken run, which HasChildren, MemoryRename and
// MemoryListDirectory walk.
std::map<std::string, std::shared_ptr<Node>> sNodes;
// Closed slots stay in the vector for reuse, so the numbers of the other descriptors never shift.
// Nothing here takes a lock, so calls must not overlap between threads.
std::vector<Handle> sHandles;
// Counts every change to the set, never going back, not even when the set is emptied.
unsigned long long sChanges = 0;

// Adds the segments of text to out, folding "." and ".." as the host does.
void AppendSegments(const char* text, std::string* out) {
  const char* at = text;
  while (*at != '\0') {
    const char* end = at;
    while (*end != '\0' && *end != '/') {
      ++end;
    }
    size_t length = (size_t)(end - at);
    // ".." cuts the last segment already in out: "/a/b" followed by "../c" becomes "/a" and then
    // "/a/c". At the root out is empty and stays so, so ".." cannot climb higher.
    if (length == 2 && at[0] == '.' && at[1] == '.') {
      size_t slash = out->rfind('/');
      out->erase(slash == std::string::npos ? 0 : slash);
    } else if (length > 0 && !(length == 1 && at[0] == '.')) {
      *out += '/';
      out->append(at, length);
    }
    // Steps over the separator. Doubled or trailing slashes then give segments of length 0, which
    // add nothing.
    at = *end == '\0' ? end : end + 1;
  }
}

// Absolute, with single separators and no "." or ".." segments; "/" for the root. The
// callers keep out between calls, so that a path costs no allocation.
bool Normalise(const char* path, std::string* out) {
  if (path == nullptr || path[0] == '\0') {
    return false;
  }
  out->clear();
  // A relative path starts from the host process's real working directory, since the memory set
  // keeps none of its own.
  if (path[0] != '/') {
    char current[kHostPathSize];
    if (getcwd(current, sizeof current) == nullptr) {
      return false;
    }
    AppendSegments(current, out);
  }
  AppendSegments(path, out);
  if (out->empty()) {
    *out = "/";
  }
  return true;
}

// Expects a normalised path: "/a/b" gives "/a", "/a" gives "/", and the root is its own parent.
std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The root, the Windows directory and every folder above it are there without being made.
bool IsStandingDirectory(const std::string& path) {
  if (path == "/") {
    return true;
  }
  // Normalised once for each Windows directory it is set to.
  static std::string sSetTo;
  static std::string sDirectory;
  char windows[kHostPathSize];
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  // A length that reaches the buffer size means the name did not fit, so the buffer must not be
  // used.
  if (length == 0 || length >= sizeof windows) {
    return false;
  }
  if (sSetTo != windows) {
    char host[kHostPathSize];
    sSetTo = windows;
    if (!ToHostPath(windows, host, sizeof host) || !Normalise(host, &sDirectory)) {
      // An empty sDirectory records the failure. Because sSetTo is already updated, the conversion
      // is not tried again until the Windows directory changes.
      sDirectory.clear();
    }
  }
  // Here path must be a prefix of the directory, not the reverse. With "/c/windows", "/c" passes
  // because a '/' follows it, while "/c/win" fails because a 'd' follows. A path longer than the
  // directory already fails the compare, so the index stays in range.
  return !sDirectory.empty() && sDirectory.compare(0, path.size(), path) == 0 &&
         (sDirectory.size() == path.size() || sDirectory[path.size()] == '/');
}

// Null means only that the map has no entry. A standing directory usually has none, so callers ask
// IsStandingDirectory before they report ENOENT.
std::shared_ptr<Node> Find(const std::string& path) {
  std::map<std::string, std::shared_ptr<Node>>::iterator found = sNodes.find(path);
  return found == sNodes.end() ? std::shared_ptr<Node>() : found->second;
}

// An entry in the map decides first; the standing rule applies only where there is none.
bool IsDirectory(const std::string& path) {
  std::shared_ptr<Node> node = Find(path);
  return node != nullptr ? node->isDirectory : IsStandingDirectory(path);
}

// The slash at the end of the prefix matters. Among "/a", "/a-b" and "/a/x", the first key not
// below "/a/" is "/a/x", so a sibling such as "/a-b" is not taken for a child.
bool HasChildren(const std::string& path) {
  std::string prefix = path == "/" ? path : path + "/";
  std::map<std::string, std::shared_ptr<Node>>::iterator next = sNodes.lower_bound(prefix);
  return next != sNodes.end() && next->first.compare(0, prefix.size(), prefix) == 0;
}

// Sets errno and gives the -1 that the POSIX-style calls return, so a failure is one statement.
int Fail(int error) {
  errno = error;
  return -1;
}

// Null for a number out of range or a closed slot. The pointer goes into the vector, so it must
// not be kept across NewHandle, which may grow the table, or MemoryClear.
Handle* HandleOf(int descriptor) {
  size_t index = (size_t)(descriptor - kFirstDescriptor);
  if (descriptor < kFirstDescriptor || index >= sHandles.size() ||
      sHandles[index].node == nullptr) {
    return nullptr;
  }
  return &sHandles[index];
}

// Takes the lowest free slot, as POSIX open takes the lowest free descriptor, and grows the table
// only when all are in use.
int NewHandle(const std::shared_ptr<Node>& node, int access) {
  size_t index = 0;
  while (index < sHandles.size() && sHandles[index].node != nullptr) {
    ++index;
  }
  if (index == sHandles.size()) {
    sHandles.push_back(Handle());
  }
  sHandles[index].node = node;
  sHandles[index].position = 0;
  sHandles[index].access = access;
  return kFirstDescriptor + (int)index;
}

// Fields not set here, times and inode among them, read as zero.
void Describe(const Node& node, struct stat* info) {
  memset(info, 0, sizeof *info);
  info->st_mode = node.isDirectory ? kDirectoryMode : kFileMode;
  info->st_size = node.isDirectory ? 0 : (off_t)node.data.size();
  info->st_nlink = 1;
}

}  // namespace

int MemoryOpen(const char* path, int flags) {
  static std::string name;
  if (!Normalise(path, &name)) {
    return Fail(ENOENT);
  }
  int access = flags & O_ACCMODE;
  std::shared_ptr<Node> node = Find(name);
  // A standing directory gets a node owned by the handle alone. The map is untouched, so opening
  // one is not a change to the set.
  if (node == nullptr && IsStandingDirectory(name)) {
    node = std::make_shared<Node>();
    node->isDirectory = true;
  }
  if (node != nullptr) {
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
      return Fail(EEXIST);
    }
    if (node->isDirectory && access != O_RDONLY) {
      return Fail(EISDIR);
    }
    // Other handles on the same node see the cut at once but keep their positions. A read-only
    // open ignores O_TRUNC.
    if (!node->isDirectory && (flags & O_TRUNC) != 0 && access != O_RDONLY) {
      node->data.clear();
      ++sChanges;
    }
    return NewHandle(node, access);
  }
  if ((flags & O_CREAT) == 0) {
    return Fail(ENOENT);
  }
  if (!IsDirectory(ParentOf(name))) {
    return Fail(ENOENT);
  }
  node = std::make_shared<Node>();
  node->isDirectory = false;
  sNodes[name] = node;
  ++sChanges;
  return NewHandle(node, access);
}

ssize_t MemoryRead(int descriptor, void* buffer, size_t count) {
  Handle* handle = HandleOf(descriptor);
  if (handle == nullptr || handle->access == O_WRONLY) {
    return Fail(EBADF);
  }
  if (handle->node->isDirectory) {
    return Fail(EISDIR);
  }
  const std::string& data = handle->node->data;
  // Must come before the subtraction below, which is unsigned and would wrap if a seek had gone
  // past the end. With 10 bytes, position 8 and count 5, two bytes are copied and the position
  // becomes 10.
  if (handle->position >= (off_t)data.size()) {
    return 0;
  }
  size_t available = data.size() - (size_t)handle->position;
  size_t piece = count < available ? count : available;
  memcpy(buffer, data.data() + handle->position, piece);
  handle->position += (off_t)piece;
  return (ssize_t)piece;
}

ssize_t MemoryWrite(int descriptor, const void* buffer, size_t count) {
  Handle* handle = HandleOf(descriptor);
  if (handle == nullptr || handle->access == O_RDONLY) {
    return Fail(EBADF);
  }
  // An empty write leaves the size and the change count alone, even when the position is past the
  // end.
  if (count == 0) {
    return 0;
  }
  // This is a file, never a folder, because MemoryOpen refuses write access to folders.
  std::string& data = handle->node->data;
  size_t position = (size_t)handle->position;
  size_t end = position + count;
  if (position == data.size()) {
    // The usual write, at the end: the bytes are copied once.
    data.append(static_cast<const char*>(buffer), count);
  } else {
    // Writing past the end leaves a hole of zero bytes, as a host file does.
    if (end > data.size()) {
      // With 4 bytes of data, position 6 and count 3, the data grows to 9 bytes and bytes 4 and 5
      // are zero.
      data.resize(end, '\0');
    }
    memcpy(&data[position], buffer, count);
  }
  ++sChanges;
  handle->position = (off_t)end;
  return (ssize_t)count;
}

off_t MemorySeek(int descriptor, off_t offset, int whence) {
  Handle* handle = HandleOf(descriptor);
  if (handle == nullptr) {
    return Fail(EBADF);
  }
  off_t base = 0;
  if (whence == SEEK_CUR) {
    base = handle->position;
  } else if (whence == SEEK_END) {
    base = (off_t)handle->node->data.size();
  } else if (whence != SEEK_SET) {
    return Fail(EINVAL);
  }
  // Refuses a result below zero: from base 10, an offset of -10 lands on 0 and -11 fails. Going
  // past the end is allowed and does not change the file's size until something is written.
  if (offset < -base) {
    return Fail(EINVAL);
  }
  handle->position = base + offset;
  return handle->position;
}

int MemoryTruncate(int descriptor, off_t length) {
  Handle* handle = HandleOf(descriptor);
  if (handle == nullptr) {
    return Fail(EBADF);
  }
  if (handle->access == O_RDONLY || handle->node->isDirectory || length < 0) {
    return Fail(EINVAL);
  }
  // Cuts the file or extends it with zero bytes. No handle's position moves, this one's included.
  handle->node->data.resize((size_t)length, '\0');
  ++sChanges;
  return 0;
}

int MemoryClose(int descriptor) {
  Handle* handle = HandleOf(descriptor);
  if (handle == nullptr) {
    return Fail(EBADF);
  }
  // An empty node marks the slot free. If the file was already unlinked and this was its last
  // handle, its bytes are released here.
  handle->node.reset();
  return 0;
}

int MemoryFileStat(int descriptor, struct stat* info) {
  Handle* handle = HandleOf(descriptor);
  if (handle == nullptr) {
    return Fail(EBADF);
  }
  Describe(*handle->node, info);
  return 0;
}

int MemoryStat(const char* path, struct stat* info) {
  static std::string name;
  if (!Normalise(path, &name)) {
    return Fail(ENOENT);
  }
  std::shared_ptr<Node> node = Find(name);
  if (node != nullptr) {
    Describe(*node, info);
    return 0;
  }
  if (IsStandingDirectory(name)) {
    Node directory = {true, std::string()};
    Describe(directory, info);
    return 0;
  }
  return Fail(ENOENT);
}

int MemoryUnlink(const char* path) {
  static std::string name;
  if (!Normalise(path, &name)) {
    return Fail(ENOENT);
  }
  std::shared_ptr<Node> node = Find(name);
  if (node == nullptr) {
    return Fail(IsStandingDirectory(name) ? EISDIR : ENOENT);
  }
  if (node->isDirectory) {
    return Fail(EISDIR);
  }
  // Only the name goes. Handles that are still open share the node and can go on reading and
  // writing it.
  sNodes.erase(name);
  ++sChanges;
  return 0;
}

int MemoryRename(const char* from, const char* to) {
  static std::string source;
  static std::string target;
  if (!Normalise(from, &source) || !Normalise(to, &target)) {
    return Fail(ENOENT);
  }
  std::shared_ptr<Node> moving = Find(source);
  if (moving == nullptr) {
    return Fail(IsStandingDirectory(source) ? EBUSY : ENOENT);
  }
  // Comes after the lookup, so renaming a missing file to itself still fails, while an existing
  // one succeeds without counting as a change.
  if (source == target) {
    return 0;
  }
  if (!IsDirectory(ParentOf(target))) {
    return Fail(ENOENT);
  }
  // A folder cannot move below itself: "/a" to "/a/b" is refused. The added slash keeps "/a" to
  // "/ab" allowed.
  if (moving->isDirectory && target.compare(0, source.size() + 1, source + "/") == 0) {
    return Fail(EINVAL);
  }
  std::shared_ptr<Node> replaced = Find(target);
  bool targetIsDirectory = replaced != nullptr ? replaced->isDirectory
                                               : IsStandingDirectory(target);
  if (replaced != nullptr || targetIsDirectory) {
    if (!moving->isDirectory && targetIsDirectory) {
      return Fail(EISDIR);
    }
    if (moving->isDirectory && !targetIsDirectory) {
      return Fail(ENOTDIR);
    }
    // Both sides are now of the same kind. A target without a node is a standing directory, which
    // cannot be replaced; a folder that has a node must be empty.
    if (replaced == nullptr || HasChildren(target)) {
      return Fail(replaced == nullptr ? EBUSY : ENOTEMPTY);
    }
  }
  if (moving->isDirectory) {
    std::string prefix = source + "/";
    std::vector<std::pair<std::string, std::shared_ptr<Node>>> children;
    std::map<std::string, std::shared_ptr<Node>>::iterator child = sNodes.lower_bound(prefix);
    while (child != sNodes.end() && child->first.compare(0, prefix.size(), prefix) == 0) {
      // The entries are taken out before any goes back under its new key, so the walk cannot meet
      // keys it has just added. The nodes themselves are kept, so open handles stay valid.
      children.push_back(*child);
      child = sNodes.erase(child);
    }
    for (const std::pair<std::string, std::shared_ptr<Node>>& moved : children) {
      // Moving "/a" to "/b" turns "/a/x/y" into "/b" plus "/x/y".
      sNodes[target + moved.first.substr(source.size())] = moved.second;
    }
  }
  sNodes.erase(source);
  // Replaces the target's old entry, if there was one. Handles open on the replaced file keep its
  // old node.
  sNodes[target] = moving;
  ++sChanges;
  return 0;
}

int MemoryMakeDirectory(const char* path) {
  static std::string name;
  if (!Normalise(path, &name)) {
    return Fail(ENOENT);
  }
  if (Find(name) != nullptr || IsStandingDirectory(name)) {
    return Fail(EEXIST);
  }
  if (!IsDirectory(ParentOf(name))) {
    return Fail(ENOENT);
  }
  std::shared_ptr<Node> node = std::make_shared<Node>();
  node->isDirectory = true;
  sNodes[name] = node;
  ++sChanges;
  return 0;
}

int MemoryRemoveDirectory(const char* path) {
  static std::string name;
  if (!Normalise(path, &name)) {
    return Fail(ENOENT);
  }
  std::shared_ptr<Node> node = Find(name);
  if (node == nullptr) {
    return Fail(IsStandingDirectory(name) ? EBUSY : ENOENT);
  }
  if (!node->isDirectory) {
    return Fail(ENOTDIR);
  }
  // Looks for children by key, because a folder's node holds no list of them.
  if (HasChildren(name)) {
    return Fail(ENOTEMPTY);
  }
  sNodes.erase(name);
  ++sChanges;
  return 0;
}

int MemoryListDirectory(const char* path, std::vector<std::string>* names) {
  std::string name;
  if (!Normalise(path, &name)) {
    return Fail(ENOENT);
  }
  if (!IsDirectory(name)) {
    return Fail(Find(name) != nullptr ? ENOTDIR : ENOENT);
  }
  names->clear();
  names->push_back(".");
  names->push_back("..");
  std::string prefix = name == "/" ? name : name + "/";
  std::map<std::string, std::shared_ptr<Node>>::iterator child = sNodes.lower_bound(prefix);
  for (; child != sNodes.end() && child->first.compare(0, prefix.size(), prefix) == 0; ++child) {
    std::string rest = child->first.substr(prefix.size());
    // The run holds descendants at every depth. Listing "/a", the key "/a/b" gives "b" and is
    // kept, while "/a/b/c" gives "b/c" and is skipped.
    if (!rest.empty() && rest.find('/') == std::string::npos) {
      names->push_back(rest);
    }
  }
  return 0;
}

bool MemoryReadFile(const char* path, std::string* content) {
  static std::string name;
  if (!Normalise(path, &name)) {
    Fail(ENOENT);
    return false;
  }
  std::shared_ptr<Node> node = Find(name);
  if (node == nullptr) {
    Fail(IsStandingDirectory(name) ? EISDIR : ENOENT);
    return false;
  }
  if (node->isDirectory) {
    Fail(EISDIR);
    return false;
  }
  // Appends, so a caller that wants only this file must pass an empty string. On failure content
  // is left as it was.
  content->append(node->data);
  return true;
}

unsigned long long MemoryChangeCount() {
  return sChanges;
}

// Open handles go too: their descriptors fail with EBADF until a later open reuses the number,
// starting again from 3.
void MemoryClear() {
  sNodes.clear();
  sHandles.clear();
  ++sChanges;
}
