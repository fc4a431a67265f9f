// Test driver of the Java host bridge: runs projects through the library in this
// virtual machine and checks what the two callbacks received, the files the runs
// left, and how runs, stops and refusals interact.
//
//   java -Xcheck:jni -cp <classes> morvane.HostTest <library> <tesq> <fixtures> <case> [args]
//
// The working directory is the case's scratch directory; it is emptied first. A
// fixture folder holds in/ (the project files), `fragments` (the expected callback
// calls, one per line: R or P, a blank, the text as a quoted string with \n, \\,
// \" and \\uXXXX escapes) and optionally expected folders of files. The console
// program runs the same project in console/ for the file comparisons. Exit status
// 0 when every check held, 1 otherwise, 77 when the case cannot run here.
package morvane;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

public final class HostTest {
  static final String INTERRUPTED = "Calculation interrupted.\n";
  static final String SUCCEEDED = "Calculation terminated succesfully.\n";
  static final String FAILED = "Calculation terminated on error.\n";
  static final String REFUSAL =
      "A calculation is already running in this process; this run request is refused.";

  static Path work;
  static Path fixtures;
  static String tesq;
  static int failures = 0;

  public static void main(String[] args) throws Exception {
    System.load(Paths.get(args[0]).toAbsolutePath().toString());
    tesq = Paths.get(args[1]).toAbsolutePath().toString();
    fixtures = Paths.get(args[2]).toAbsolutePath();
    work = Paths.get("").toAbsolutePath();
    emptyDirectory(work);
    String[] rest = Arrays.copyOfRange(args, 4, args.length);
    switch (args[3]) {
      case "run" -> HostCases.compareWithConsole(rest[0], rest[1], Integer.parseInt(rest[2]),
                                                 rest.length > 3 ? rest[3] : null);
      case "two_runs" -> HostCases.twoRuns();
      case "stop" -> HostCases.stopDuringClosure();
      case "refuse" -> HostCases.refuseSecondRun();
      case "console_refused" -> HostCases.consoleRefusedWhileHostRuns();
      case "exception" -> HostCases.throwingCallbacks();
      case "names" -> HostCases.names();
      case "misuse" -> HostCases.misuse();
      default -> check(false, "unknown case " + args[3]);
    }
    if (failures > 0) {
      System.out.println(failures + " check(s) FAILED");
      System.exit(1);
    }
    System.out.println("all checks passed");
  }

  static void check(boolean condition, String what) {
    if (!condition) {
      ++failures;
      System.out.println("FAILED: " + what);
    }
  }

  // --- fragments ---------------------------------------------------------------

  record Expected(char channel, String text) {}

  static List<Expected> readFragments(String fixture) throws IOException {
    List<Expected> list = new ArrayList<>();
    for (String line : Files.readAllLines(fixtures.resolve(fixture).resolve("fragments"))) {
      if (line.isEmpty() || line.startsWith("#")) continue;
      list.add(new Expected(line.charAt(0), unquote(line.substring(2))));
    }
    return list;
  }

  static String unquote(String quoted) {
    StringBuilder out = new StringBuilder();
    for (int i = 1; i < quoted.length() - 1; ++i) {
      char c = quoted.charAt(i);
      if (c != '\\') {
        out.append(c);
        continue;
      }
      char e = quoted.charAt(++i);
      switch (e) {
        case 'n' -> out.append('\n');
        case 'u' -> {
          out.append((char) Integer.parseInt(quoted.substring(i + 1, i + 5), 16));
          i += 4;
        }
        default -> out.append(e);
      }
    }
    return out.toString();
  }

  static String show(String text) {
    return "\"" + text.replace("\\", "\\\\").replace("\n", "\\n").replace("\"", "\\\"") + "\"";
  }

  // Checks the calls one by one, naming the first that differs.
  static void checkFragments(List<Progress.Fragment> got, List<Expected> want, String what) {
    int n = Math.min(got.size(), want.size());
    for (int i = 0; i < n; ++i) {
      Progress.Fragment g = got.get(i);
      Expected w = want.get(i);
      if (g.channel() != w.channel() || !g.text().equals(w.text())) {
        check(false, what + ": call " + i + " is " + g.channel() + " " + show(g.text())
                         + ", expected " + w.channel() + " " + show(w.text()));
        return;
      }
    }
    check(got.size() == want.size(), what + ": " + got.size() + " calls, expected " + want.size());
  }

  static void checkThread(List<Progress.Fragment> got, Thread thread, String what) {
    for (Progress.Fragment f : got) {
      if (f.thread() != thread) {
        check(false, what + ": " + show(f.text()) + " arrived on " + f.thread().getName());
        return;
      }
    }
  }

  static String lastText(List<Progress.Fragment> got, int fromEnd) {
    return got.size() < fromEnd ? "" : got.get(got.size() - fromEnd).text();
  }

  static String concatenation(List<Progress.Fragment> got, char channel) {
    StringBuilder all = new StringBuilder();
    for (Progress.Fragment f : got) {
      if (f.channel() == channel) all.append(f.text());
    }
    return all.toString();
  }

  // --- runs and files ------------------------------------------------------------

  // Runs `project` through the library on this thread; the calls it caused.
  static List<Progress.Fragment> runHost(String project, int verbosity) {
    Progress.take();
    Compute.run_tesq(project, verbosity);
    return Progress.take();
  }

  // Runs the console program in `dir`; its exit status.
  static int runConsole(Path dir, String project, int verbosity) throws Exception {
    ProcessBuilder builder = new ProcessBuilder(tesq, project, Integer.toString(verbosity));
    builder.directory(dir.toFile());
    builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
    builder.redirectError(ProcessBuilder.Redirect.DISCARD);
    return builder.start().waitFor();
  }

  static void copyInputs(String fixture, Path to) throws IOException {
    Files.createDirectories(to);
    Path from = fixtures.resolve(fixture).resolve("in");
    if (!Files.isDirectory(from)) return;
    try (Stream<Path> files = Files.list(from)) {
      for (Path f : (Iterable<Path>) files::iterator) Files.copy(f, to.resolve(f.getFileName()));
    }
  }

  static void emptyDirectory(Path dir) throws IOException {
    try (Stream<Path> all = Files.walk(dir)) {
      for (Path p : all.sorted(Comparator.reverseOrder()).toList()) {
        if (!p.equals(dir)) Files.delete(p);
      }
    }
  }

  static List<String> regularFiles(Path dir) throws IOException {
    try (Stream<Path> files = Files.list(dir)) {
      return files.filter(Files::isRegularFile).map(p -> p.getFileName().toString()).sorted()
          .toList();
    }
  }

  // Every regular file of `want` exists in `got` with the same bytes, and `got`
  // holds no other file.
  static void checkSameFiles(Path got, Path want, String what) throws IOException {
    List<String> gotNames = regularFiles(got);
    List<String> wantNames = regularFiles(want);
    check(gotNames.equals(wantNames), what + ": files " + gotNames + ", expected " + wantNames);
    for (String name : wantNames) {
      if (!gotNames.contains(name)) continue;
      byte[] a = Files.readAllBytes(got.resolve(name));
      byte[] b = Files.readAllBytes(want.resolve(name));
      check(Arrays.equals(a, b), what + ": " + name + " differs:\n" + new String(a,
          StandardCharsets.UTF_8) + "\n--- expected ---\n" + new String(b, StandardCharsets.UTF_8));
    }
  }

  // Every file in `expected` has the same bytes in `got`.
  static void checkExpectedFiles(Path got, Path expected, String what) throws IOException {
    for (String name : regularFiles(expected)) {
      Path file = got.resolve(name);
      check(Files.exists(file), what + ": " + name + " is missing");
      if (!Files.exists(file)) continue;
      check(Arrays.equals(Files.readAllBytes(file), Files.readAllBytes(expected.resolve(name))),
            what + ": " + name + " differs from " + expected.resolve(name));
    }
  }

  // No descriptor of this process refers to a project file of the scratch directory.
  static void checkNoProjectFileOpen(String what) throws IOException {
    Path fds = Paths.get("/proc/self/fd");
    if (!Files.isDirectory(fds)) return;
    try (Stream<Path> all = Files.list(fds)) {
      for (Path fd : all.toList()) {
        String target;
        try {
          target = Files.readSymbolicLink(fd).toString();
        } catch (IOException gone) {
          continue;  // the listing's own descriptor
        }
        boolean project = target.endsWith(".par") || target.endsWith(".log")
                          || target.endsWith(".dat");
        check(!(project && target.startsWith(work.toString())), what + ": " + target
                                                                    + " is still open");
      }
    }
  }
}
