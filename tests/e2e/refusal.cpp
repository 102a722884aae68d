/*
 * Runs the program twice on one refused scene, each time in a fresh directory, so that the second
 * run starts from the earlier image alone and not from anything the first left.
 */
#include "refusal.h"

#include <gtest/gtest.h>

#include "run_program.h"

void expectRefusal(refusal const& c) {
    std::string const earlier = "an earlier image that must keep its bytes";
    for (bool withEarlier : {false, true}) {
        SCOPED_TRACE(withEarlier ? "with an earlier test.tga" : "without test.tga");
        tempDir dir;
        writeFile(dir.file("scene.txt"), c.scene);
        if (withEarlier) {
            writeFile(dir.file("test.tga"), earlier);
        }
        runResult const r = runProgram(dir.path);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        if (c.prefixOnly) {
            EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
            // With the prefix matched, the first newline must also be the last byte: one line,
            // nothing after it.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        } else {
            EXPECT_EQ(r.err, c.message);
        }
        if (withEarlier) {
            EXPECT_EQ(readFile(dir.file("test.tga")), earlier);
        } else {
            EXPECT_FALSE(exists(dir.file("test.tga")));
        }
    }
}
