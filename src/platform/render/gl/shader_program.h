#pragma once
// One linked GLSL program (version 330 core) with its uniform locations looked up once.
// Construction throws std::runtime_error with a one-line reason naming the program and the
// compiler's or linker's first message.

#include <epoxy/gl.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace platform::gl {

struct Mat4;

class ShaderProgram {
 public:
  // `defines` is inserted after the version line of both stages ("#define LIT\n").
  ShaderProgram(std::string name, std::string_view vertexSource, std::string_view fragmentSource,
                std::string_view defines = {});
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }
  // -1 when the program has no such uniform (the setters then do nothing).
  GLint location(const char* uniform);

  void set(const char* uniform, float v);
  void set(const char* uniform, int v);
  void set(const char* uniform, Vec3 v);
  void set(const char* uniform, Color c);
  void set(const char* uniform, const Mat4& m);

 private:
  GLuint compile(GLenum stage, std::string_view source, std::string_view defines);
  std::string name_;
  GLuint id_ = 0;
  std::map<std::string, GLint, std::less<>> locations_;
};

}  // namespace platform::gl
