// The engine's view of the operating system's file calls.
//
// Every call returns 0 on success or the Windows error number of the failure. The
// engine talks to the OS only through this interface, so tests can put a layer in its
// place that fails a chosen call. `RealOsFiles` sits on platform/base/winfile.
#pragma once

#include <cstdint>
#include <string>

namespace storage {

class OsFileApi {
 public:
  virtual ~OsFileApi() = default;
  // Creates or truncates the file for reading and writing, without sharing.
  virtual uint32_t Create(const std::string& name, int32_t& handle) = 0;
  virtual uint32_t Open(const std::string& name, bool readOnly, bool shared, int32_t& handle) = 0;
  virtual uint32_t Close(int32_t handle) = 0;
  virtual uint32_t Delete(const std::string& name) = 0;
  // Never replaces an existing target.
  virtual uint32_t Rename(const std::string& from, const std::string& to) = 0;
  virtual uint32_t Seek(int32_t handle, uint64_t position) = 0;
  virtual uint32_t Size(int32_t handle, uint64_t& size) = 0;
  virtual uint32_t Read(int32_t handle, void* buffer, uint32_t count, uint32_t& done) = 0;
  virtual uint32_t Write(int32_t handle, const void* data, uint32_t count, uint32_t& done) = 0;
  virtual uint32_t Flush(int32_t handle) = 0;
  // A seek to `position` and a read or write, as one call where the OS has one. The file
  // pointer is unknown afterwards. On failure `seekFailed` tells whether the seek part
  // failed. By default the layer's own Seek and Read or Write are called.
  virtual uint32_t ReadAt(int32_t handle, uint64_t position, void* buffer, uint32_t count,
                          uint32_t& done, bool& seekFailed);
  virtual uint32_t WriteAt(int32_t handle, uint64_t position, const void* data, uint32_t count,
                           uint32_t& done, bool& seekFailed);
  // Cuts the file to `size` bytes. Layers that pass calls on get the real cut by default.
  virtual uint32_t Truncate(int32_t handle, uint64_t size);
  // Lengthens the file by `count` bytes at `position` (its end) that read as zeros, their
  // room taken on the disk now: a full disk fails here, not at a later write into them. By
  // default the layer's own WriteAt writes the zeros (`seekFailed` as there).
  virtual uint32_t Reserve(int32_t handle, uint64_t position, uint32_t count, bool& seekFailed);
  // A hint that `count` bytes at `position` will be read soon; the OS may start reading
  // them. It changes nothing, so it cannot fail; by default it does nothing.
  virtual void WillNeed(int32_t handle, uint64_t position, uint32_t count);
  // 0 when the file's attributes can be read.
  virtual uint32_t Attributes(const std::string& name) = 0;
  // Fails when the target exists.
  virtual uint32_t Copy(const std::string& from, const std::string& to) = 0;
};

class RealOsFiles final : public OsFileApi {
 public:
  uint32_t Create(const std::string& name, int32_t& handle) override;
  uint32_t Open(const std::string& name, bool readOnly, bool shared, int32_t& handle) override;
  uint32_t Close(int32_t handle) override;
  uint32_t Delete(const std::string& name) override;
  uint32_t Rename(const std::string& from, const std::string& to) override;
  uint32_t Seek(int32_t handle, uint64_t position) override;
  uint32_t Size(int32_t handle, uint64_t& size) override;
  uint32_t Read(int32_t handle, void* buffer, uint32_t count, uint32_t& done) override;
  uint32_t Write(int32_t handle, const void* data, uint32_t count, uint32_t& done) override;
  uint32_t Flush(int32_t handle) override;
  uint32_t ReadAt(int32_t handle, uint64_t position, void* buffer, uint32_t count, uint32_t& done,
                  bool& seekFailed) override;
  uint32_t WriteAt(int32_t handle, uint64_t position, const void* data, uint32_t count,
                   uint32_t& done, bool& seekFailed) override;
  void WillNeed(int32_t handle, uint64_t position, uint32_t count) override;
  uint32_t Reserve(int32_t handle, uint64_t position, uint32_t count, bool& seekFailed) override;
  uint32_t Attributes(const std::string& name) override;
  uint32_t Copy(const std::string& from, const std::string& to) override;
};

}  // namespace storage
