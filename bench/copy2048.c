/* The yardstick for upresume's copy: a plain loop of 2048-byte reads and
   writes, as dd bs=2048 does. Usage: copy2048 FROM TO */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int from = open(argv[1], O_RDONLY);
    int to = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (from < 0 || to < 0) return 1;
    char block[2048];
    ssize_t got;
    while ((got = read(from, block, sizeof block)) > 0) {
        if (write(to, block, (size_t)got) != got) return 1;
    }
    return got < 0 || close(to) != 0;
}
