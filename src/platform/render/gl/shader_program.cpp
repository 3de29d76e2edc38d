/*
 * Compiles two stages, links them and then sets uniforms by name through a cache of locations.
 * Each failure path deletes the GL objects made so far before throwing, because the destructor
 * does not run for an object whose constructor throws. All calls need a current GL context.
 */
#include "platform/render/gl/shader_program.h"

#include <stdexcept>
#include <vector>

#include "platform/render/gl/gl_math.h"

namespace platform::gl {

namespace {
// The first line of a GL info log: enough to name the fault on one line.
std::string firstLine(std::string log) {
  while (!log.empty() && (log.back() == '\n' || log.back() == '\0')) log.pop_back();
  if (auto nl = log.find('\n'); nl != std::string::npos) log.resize(nl);
  // Also covers a log that starts with a line break, which the cut above leaves empty.
  return log.empty() ? "no message" : log;
}
}  // namespace

ShaderProgram::ShaderProgram(std::string name, std::string_view vertexSource,
                             std::string_view fragmentSource, std::string_view defines)
    : name_(std::move(name)) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, defines);
  GLuint fs = 0;
  try {
    fs = compile(GL_FRAGMENT_SHADER, fragmentSource, defines);
  } catch (...) {
    // Nothing else owns the vertex shader yet, so it would leak if the fragment stage failed.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  // Fixed attribute slots shared by every program and vertex layout.
  glBindAttribLocation(id_, 0, "aPosition");
  // Bindings take effect at the next link, so they must come before glLinkProgram; names a program
  // does not use are harmless.
  glBindAttribLocation(id_, 1, "aNormal");
  glBindAttribLocation(id_, 2, "aColor");
  glBindAttribLocation(id_, 3, "aUv");
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here and go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the terminating null and may be 0, hence at least one byte;
    // firstLine trims the padding.
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetProgramInfoLog(id_, len, nullptr, log.data());
    glDeleteProgram(id_);
    id_ = 0;
    throw std::runtime_error("shader program \"" + name_ + "\" does not link: " + firstLine(log));
  }
}

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

GLuint ShaderProgram::compile(GLenum stage, std::string_view source, std::string_view defines) {
  // GLSL wants the version line first, and each define must end in a line break or it would run
  // into the source. The copy also supplies the terminating null that glShaderSource relies on
  // when given no lengths.
  const std::string text = "#version 330 core\n" + std::string(defines) + std::string(source);
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error("shader program \"" + name_ + "\": the " +
                             (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             " shader does not compile: " + firstLine(log));
  }
  return s;
}

GLint ShaderProgram::location(const char* uniform) {
  auto it = locations_.find(std::string_view(uniform));
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, uniform);
  // A missing uniform's -1 is cached as well, so GL is asked once per name.
  locations_.emplace(uniform, loc);
  return loc;
}

// The setters write to whichever program is current, so call use() first.
void ShaderProgram::set(const char* uniform, float v) {
  glUniform1f(location(uniform), v);
}
void ShaderProgram::set(const char* uniform, int v) {
  glUniform1i(location(uniform), v);
}
void ShaderProgram::set(const char* uniform, Vec3 v) {
  glUniform3f(location(uniform), v.x, v.y, v.z);
}
void ShaderProgram::set(const char* uniform, Color c) {
  glUniform4f(location(uniform), c.r, c.g, c.b, c.a);
}
void ShaderProgram::set(const char* uniform, const Mat4& m) {
  // Sent without transposing, so data() has to be column by column.
  glUniformMatrix4fv(location(uniform), 1, GL_FALSE, m.data());
}

}  // namespace platform::gl
