# Read by gdb attached to a running tarvine (built with debug information):
# prints "places USED HIGH", the effects the kernel's table holds now and
# the table's high-water mark (places at or past it were never used; the
# table holds 128). Attaching stops the host for about a second.
set pagination off
set $kernel = (Kernel*)kernelInterface
set $used = 0
set $i = 0
while $i < $kernel->effectCount
  if $kernel->effects[$i] != 0
    set $used = $used + 1
  end
  set $i = $i + 1
end
printf "places %u %u\n", $used, $kernel->effectCount
